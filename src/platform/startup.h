// Start-up of the host: services in order, the two host-wide states, the dispatcher and the
// hooks, the context built on its own thread, then the event loop.
#pragma once

#include "lib/launch_args.h"

namespace pernoka {

struct StartupOptions {
  bool automation = false;       // test builds only: answer WebKitWebDriver
  bool fail_context = false;     // test builds only: make the context builder fail
  bool console_to_stdout = false;
};

// Runs the application; answers the process's exit code.
int run(LaunchArgs args, StartupOptions options);

} // namespace pernoka
