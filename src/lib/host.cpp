/*
 * Restores, shows and focuses the window in one posted task, if it exists by then.
 */
#include "host.h"

namespace pernoka {

void Host::show_main_window() {
  MainWindow *w = &window;
  main.post([w] {
    if (!w->exists()) return;
    w->unminimize();
    w->show();
    w->focus();
  });
}

} // namespace pernoka
