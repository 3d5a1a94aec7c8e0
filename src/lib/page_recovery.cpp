#include "page_recovery.h"

#include "event_hub.h"

namespace pernoka {
namespace {

const char *what_ended(PageEnd why) {
  switch (why) {
    case PageEnd::OutOfMemory: return "pernoka: процесс страницы главного окна превысил предел памяти";
    case PageEnd::ByHost: return "pernoka: процесс страницы главного окна остановлен программой";
    default: return "pernoka: процесс страницы главного окна завершился сбоем";
  }
}

} // namespace

MessageDialogOptions page_lost_dialog(const std::string &log_place) {
  MessageDialogOptions o;
  o.title = "ПЕРНОКА";
  o.kind = MessageKind::Error;
  o.message = "Страница окна ПЕРНОКА перестала работать: её процесс несколько раз подряд завершился сбоем. "
              "Журнал программы: " +
              log_place + ".";
  o.buttons = {kPageLostRetry, kPageLostQuit};
  return o;
}

void PageRecovery::ended(PageEnd why) {
  // The page's subscriptions went with it: events wait for the next page's (or are dropped).
  host_.events.reset();
  const std::string what = what_ended(why);
  if (why == PageEnd::ByHost || given_up_) {
    platform_.log(what);
    return;
  }
  if (platform_.now() - loaded_at_ >= limits_.steady) in_a_row_ = 0;
  if (in_a_row_ >= limits_.reloads_in_a_row) {
    platform_.log(what + "; после " + std::to_string(in_a_row_) + " загрузок подряд страница больше не загружается");
    give_up();
    return;
  }
  ++in_a_row_;
  platform_.log(what + "; страница загружается снова (" + std::to_string(in_a_row_) + " из " +
                std::to_string(limits_.reloads_in_a_row) + ")");
  reload();
}

void PageRecovery::reload() {
  loaded_at_ = platform_.now();
  // Out of the view's own signal: the load starts from the event loop.
  host_.main.post([this] { platform_.reload(); });
}

void PageRecovery::give_up() {
  given_up_ = true;
  dialogs_.message(page_lost_dialog(log_place_), [this](std::optional<std::size_t> pressed) {
    if (pressed == std::size_t{1}) {
      host_.exit(0);
      return;
    }
    // "Загрузить снова", or the dialog closed without a choice (Escape, its close button): a
    // blank window with no page would have no way back but the tray.
    given_up_ = false;
    in_a_row_ = 0;
    platform_.log("pernoka: страница главного окна загружается снова по просьбе пользователя");
    reload();
  });
}

} // namespace pernoka
