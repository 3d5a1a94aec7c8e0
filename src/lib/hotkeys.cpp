/*
 * Parses accelerator text, keeps one handler per parsed accelerator and leaves the actual key grab
 * to a KeyGrabber. Errors are returned as text, and nullopt means success. A key event goes from
 * the grabber through the stored handler to on_global_hotkey, which asks for the window before it
 * emits the event. The shared instance begins with a grabber that refuses everything, until
 * start-up installs another.
 */
#include "hotkeys.h"

#include "event_hub.h"

namespace pernoka {

std::optional<std::string> NoKeyGrabber::grab(const Accelerator &, std::function<void(KeyState)>) {
  return std::string("на этом рабочем столе программы не могут занимать глобальные сочетания");
}

std::optional<std::string> GlobalShortcuts::register_shortcut(const std::string &text, Handler handler) {
  auto parsed = parse_accelerator(text);
  if (auto *error = std::get_if<std::string>(&parsed)) return *error;
  const Accelerator &acc = std::get<Accelerator>(parsed);
  // Held through the grab as well, so two threads cannot both find the accelerator free. A grabber
  // must not call back into this object from inside grab.
  std::lock_guard lock(mutex_);
  if (handlers_.count(acc)) return std::string("сочетание уже занято этой программой");
  auto shared = std::make_shared<Handler>(std::move(handler));
  // The grabber calls back on the main thread; the handler outlives a later unregistration there.
  if (auto error = grabber_->grab(acc, [shared](KeyState state) { (*shared)(state); })) return error;
  // Stored only after the grab succeeded, so a refused accelerator can be tried again.
  handlers_[acc] = shared;
  return std::nullopt;
}

std::optional<std::string> GlobalShortcuts::unregister_shortcut(const std::string &text) {
  auto parsed = parse_accelerator(text);
  if (auto *error = std::get_if<std::string>(&parsed)) return *error;
  const Accelerator &acc = std::get<Accelerator>(parsed);
  std::lock_guard lock(mutex_);
  // Erasing first also tells whether the accelerator was held here; only then is the grabber asked
  // to release it.
  if (!handlers_.erase(acc)) return std::string("сочетание не занято этой программой");
  grabber_->ungrab(acc);
  return std::nullopt;
}

bool GlobalShortcuts::registered(const std::string &text) const {
  auto parsed = parse_accelerator(text);
  if (!std::holds_alternative<Accelerator>(parsed)) return false;
  std::lock_guard lock(mutex_);
  return handlers_.count(std::get<Accelerator>(parsed)) > 0;
}

namespace {
std::unique_ptr<GlobalShortcuts> &slot() {
  static std::unique_ptr<GlobalShortcuts> shortcuts = std::make_unique<GlobalShortcuts>(std::make_unique<NoKeyGrabber>());
  return shortcuts;
}
} // namespace

GlobalShortcuts &global_shortcuts() { return *slot(); }

void install_global_shortcuts(std::unique_ptr<KeyGrabber> grabber) {
  // Destroys the previous instance, so a reference taken earlier from global_shortcuts must not be
  // used after this call.
  slot() = std::make_unique<GlobalShortcuts>(std::move(grabber));
}

// Without the unregistration first, registering the same accelerator twice would fail as already
// taken. The handler keeps its own copy of the text, so the page gets the spelling it registered,
// and a pointer to the host, which must outlive the registration.
std::optional<std::string> register_hotkey(Host &host, GlobalShortcuts &shortcuts, const std::string &accelerator) {
  (void)shortcuts.unregister_shortcut(accelerator);
  Host *h = &host;
  auto error = shortcuts.register_shortcut(
      accelerator, [accelerator, h](KeyState state) { on_global_hotkey(accelerator, *h, state); });
  if (error) return "не удалось занять сочетание " + accelerator + ": " + *error;
  return std::nullopt;
}

std::optional<std::string> unregister_hotkey(GlobalShortcuts &shortcuts, const std::string &accelerator) {
  if (auto error = shortcuts.unregister_shortcut(accelerator)) {
    return "не удалось освободить сочетание " + accelerator + ": " + *error;
  }
  return std::nullopt;
}

void on_global_hotkey(const std::string &accelerator, Host &host, KeyState state) {
  if (state != KeyState::Pressed) return;
  host.show_main_window();
  host.events.emit(kEventGlobalHotkey, Json(accelerator));
}

void open_quick_note(Host &host) {
  host.show_main_window();
  host.events.emit(kEventQuickNote, Json(nullptr));
}

} // namespace pernoka
