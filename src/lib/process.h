// The page's process facility: "plugin:process|restart" re-executes the program (after an update).
#pragma once

#include "facilities.h"

namespace pernoka {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Runs on the main thread; does not return when the restart works.
  virtual void restart() = 0;
};

void install_process_facility(Facilities &facilities, ProcessControl &control);

} // namespace pernoka
