// Makes the main window's own reveal happen at most once, and never for a tray start.
#pragma once

#include <atomic>

namespace pernoka {

class WindowGate {
 public:
  // Set by the set-up hook before any page request is served; never cleared.
  void mark_tray_start() { tray_start_.store(true); }
  bool tray_start() const { return tray_start_.load(); }
  bool shown() const { return shown_.load(); }

  // The reveal rule: true for exactly one caller (the one that should show the window), and for
  // nobody on a tray start.
  bool claim_reveal() {
    if (tray_start_.load()) return false;
    return !shown_.exchange(true);
  }

 private:
  std::atomic<bool> shown_{false};
  std::atomic<bool> tray_start_{false};
};

} // namespace pernoka
