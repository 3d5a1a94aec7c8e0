// Restarting the program: release the single-instance name, save what waits to be saved, and
// execute the program file again with the same arguments.
#pragma once

#include <functional>
#include <gtk/gtk.h>

#include "lib/process.h"

namespace pernoka {

class ExecRestart final : public ProcessControl {
 public:
  ExecRestart(GtkApplication *app, std::function<void()> before_exec) : app_(app), before_exec_(std::move(before_exec)) {}
  void restart() override;

 private:
  GtkApplication *app_;
  std::function<void()> before_exec_;
};

} // namespace pernoka
