/*
 * Builds the tray menu from the page's labels and carries out what its entries and clicks ask for.
 * Start-up hands over the icon and the page flush through install_tray; the other functions fetch
 * these pointers when they need them and cope with null. Quitting goes through after_page_flush,
 * which lets the flush race a timer.
 */
#include "tray_menu.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "autostart.h"
#include "hotkeys.h"

namespace pernoka {
namespace {

// Guards the two pointers, not the objects behind them: these are used after the lock is released,
// so they must stay alive while tray calls can still come.
std::mutex g_mutex;
TrayIcon *g_tray = nullptr;
PageFlush *g_flush = nullptr;

PageFlush *page_flush() {
  std::lock_guard lock(g_mutex);
  return g_flush;
}

} // namespace

std::vector<TrayEntry> tray_menu(const TrayLabels &labels, bool autostart) {
  using K = TrayEntry::Kind;
  return {
      {K::Item, "quick-note", labels.quickNote, false},
      {K::Item, "open", labels.open, false},
      {K::Separator, "", "", false},
      {K::Check, "autostart", labels.autostart, autostart},
      {K::Separator, "", "", false},
      {K::Item, "quit", labels.quit, false},
  };
}

void install_tray(TrayIcon *tray, PageFlush *flush) {
  std::lock_guard lock(g_mutex);
  g_tray = tray;
  g_flush = flush;
}

TrayIcon *tray_icon() {
  std::lock_guard lock(g_mutex);
  return g_tray;
}

Answer tray_init(const Request &request, Host &) {
  TrayLabels labels = read_tray_labels(request);
  TrayIcon *tray = tray_icon();
  if (!tray) return Answer::fail("значок в области уведомлений недоступен");
  if (auto error = tray->build(labels.tooltip, tray_menu(labels, autostart_enabled()))) return Answer::fail(*error);
  return Answer::null();
}

void after_page_flush(Host &host, std::function<void()> then, unsigned timeout_ms) {
  // Timer and flush share this flag through copies of finish; exchange answers false to the first
  // caller only, so the later one does nothing.
  auto once = std::make_shared<std::atomic<bool>>(false);
  auto run = std::make_shared<std::function<void()>>(std::move(then));
  auto finish = [once, run] {
    if (!once->exchange(true)) (*run)();
  };
  PageFlush *flush = page_flush();
  if (!flush) {
    finish();
    return;
  }
  // Armed before the flush is asked for, so a page that never answers still cannot hold up then.
  host.main.after(timeout_ms, finish);
  MainThread *main = &host.main;
  // done may come from another thread; posting brings finish to the main one.
  flush->flush([main, finish] { main->post(finish); });
}

// The ids must match those given out by tray_menu; an unknown id does nothing.
void on_tray_menu_event(Host &host, const std::string &id) {
  if (id == "open") {
    host.show_main_window();
  } else if (id == "quick-note") {
    open_quick_note(host);
  } else if (id == "autostart") {
    bool now = toggle_autostart();
    if (TrayIcon *tray = tray_icon()) tray->set_checked("autostart", now);
  } else if (id == "quit") {
    Host *h = &host;
    after_page_flush(host, [h] { h->exit(0); });
  }
}

void on_tray_icon_click(Host &host, TrayClick click) {
  if (click == TrayClick::LeftUp || click == TrayClick::LeftDouble) host.show_main_window();
}

bool main_window_hides_on_close() {
  if (!autostart_enabled()) return false;
  TrayIcon *tray = tray_icon();
  return tray && tray->hosted();
}

} // namespace pernoka
