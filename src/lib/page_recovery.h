// What the host does when the main view's web process ends under the page (a crash in the GL
// driver, the memory limit): it logs the end and loads the start page again in the same window, so
// the page boots, reopens its vault and finishes what was pending (the rename journal, its own
// catch-up). At most a few reloads in a row: a page that ran fine for a while starts the count
// afresh, and a page that keeps ending gets a native error dialog that names where the log is.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "dialogs.h"
#include "host.h"

namespace pernoka {

// Why the web process ended.
enum class PageEnd {
  Crashed,
  OutOfMemory,
  ByHost, // the host itself asked for it: nothing to recover
};

struct PageRecoveryLimits {
  unsigned reloads_in_a_row = 3;
  // A page that ran this long since its last load had been fine: its end counts as the first.
  std::chrono::milliseconds steady = std::chrono::seconds(30);
};

// The buttons of the error dialog, the confirming one first.
inline constexpr const char *kPageLostRetry = "Загрузить снова";
inline constexpr const char *kPageLostQuit = "Выйти";

// The error dialog shown once the reloads are used up; `log_place` tells where the log is.
MessageDialogOptions page_lost_dialog(const std::string &log_place);

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  // What it asks of the platform: load the start page again in the same view, write a line to the
  // host's log, and the time.
  struct Platform {
    std::function<void()> reload;
    std::function<void(const std::string &line)> log;
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
  };

  PageRecovery(Host &host, Dialogs &dialogs, Platform platform, std::string log_place, PageRecoveryLimits limits = {})
      : host_(host), dialogs_(dialogs), platform_(std::move(platform)), log_place_(std::move(log_place)),
        limits_(limits) {}

  // The start page began its first load (the reloads made here count themselves).
  void loaded() { loaded_at_ = platform_.now(); }
  // The view's web process ended; main thread.
  void ended(PageEnd why);

  // Reloads made since the page last ran fine.
  unsigned in_a_row() const { return in_a_row_; }
  // The dialog is up: no page runs until the user answers it (any answer but quit reloads).
  bool given_up() const { return given_up_; }

 private:
  void reload();
  void give_up();

  Host &host_;
  Dialogs &dialogs_;
  Platform platform_;
  std::string log_place_;
  PageRecoveryLimits limits_;
  Clock::time_point loaded_at_{};
  unsigned in_a_row_ = 0;
  bool given_up_ = false;
};

} // namespace pernoka
