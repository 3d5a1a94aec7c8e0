#include "process.h"

namespace pernoka {

void install_process_facility(Facilities &f, ProcessControl &control) {
  ProcessControl *c = &control;
  // The restart runs after this request has been answered, on the main thread's next turn.
  f.add("plugin:process|restart", RunMode::Main, [c](const Request &, Host &host) {
    host.main.post([c] { c->restart(); });
    return Answer::null();
  });
}

} // namespace pernoka
