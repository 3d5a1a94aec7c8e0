// The single-instance service over GApplication on the session bus: a second launch of the same
// user hands its command line and working folder to the running instance and exits 0.
#pragma once

#include <gio/gio.h>

#include "lib/host.h"

namespace pernoka {

// The running instance's side: the second launch's arguments (program path first) and working
// folder go to on_second_instance.
void receive_second_launch(Host &host, GApplicationCommandLine *cmdline);

// Test builds run without the single-instance service unless PERNOKA_SINGLE_INSTANCE=1 asks for
// it (a test of second launches runs its own session bus).
bool single_instance_requested();

} // namespace pernoka
