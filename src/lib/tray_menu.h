// The tray icon's menu and what its entries and the icon do; the platform serves the icon.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host.h"
#include "request.h"
#include "tray_labels.h"

namespace pernoka {

inline constexpr const char *kTrayId = "pernoka";

struct TrayEntry {
  enum class Kind { Item, Separator, Check };
  Kind kind = Kind::Item;
  std::string id, text;
  bool checked = false;
};

// The six entries in menu order: quick-note, open, separator, autostart (checked as given),
// separator, quit.
std::vector<TrayEntry> tray_menu(const TrayLabels &labels, bool autostart);

// The platform's tray icon.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // Removes the icon held, if any, then builds one with the tooltip and the menu; an error text
  // leaves no icon.
  virtual std::optional<std::string> build(const std::string &tooltip, const std::vector<TrayEntry> &menu) = 0;
  virtual void set_checked(const std::string &id, bool checked) = 0;
  // Whether a tray host shows the icon right now.
  virtual bool hosted() const = 0;
};

// Asks the page to save what it holds (the open editor, writes in flight); done runs once the
// page is through, or never when there is no page to ask.
class PageFlush {
 public:
  virtual ~PageFlush() = default;
  virtual void flush(std::function<void()> done) = 0;
};

// The process-wide tray and page flush; start-up installs them (none: no tray, nothing to flush).
void install_tray(TrayIcon *tray, PageFlush *flush);
TrayIcon *tray_icon();

// tray_init's body: the labels, then the icon built anew.
Answer tray_init(const Request &request, Host &host);

// What a menu entry does, by its id; quit flushes the page first (at most flush_ms).
void on_tray_menu_event(Host &host, const std::string &id);

enum class TrayClick { LeftUp, LeftDouble, Other };
void on_tray_icon_click(Host &host, TrayClick click);

// Runs then once the page has flushed, or after timeout_ms at the latest; exactly once. The page may
// first wait up to 20 s for key presses still on their way to it, then writes.
inline constexpr unsigned kFlushTimeoutMs = 25000;
void after_page_flush(Host &host, std::function<void()> then, unsigned timeout_ms = kFlushTimeoutMs);

// Closing the main window hides it only while launch at login is on and a tray icon is shown
// (without one the window could not be brought back).
bool main_window_hides_on_close();

} // namespace pernoka
