// Global hotkeys: the global-shortcut facility (a handler per accelerator over a platform key
// grabber), the bodies of hotkey_register and hotkey_unregister, the press handler, and the
// quick-note opener of the tray.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "accelerator.h"
#include "host.h"

namespace pernoka {

enum class KeyState { Pressed, Released };

// What the system offers for grabbing keys (X11 key grabs, the desktop portal, or nothing).
class KeyGrabber {
 public:
  virtual ~KeyGrabber() = default;
  // Starts delivering events of the accelerator to on_key (on the main thread); an error text
  // when the system refuses.
  virtual std::optional<std::string> grab(const Accelerator &acc, std::function<void(KeyState)> on_key) = 0;
  virtual void ungrab(const Accelerator &acc) = 0;
};

// A system where nothing can grab keys: every registration is refused.
class NoKeyGrabber final : public KeyGrabber {
 public:
  std::optional<std::string> grab(const Accelerator &, std::function<void(KeyState)>) override;
  void ungrab(const Accelerator &) override {}
};

// The facility: one registration per accelerator (texts that name the same keys are the same).
class GlobalShortcuts {
 public:
  using Handler = std::function<void(KeyState)>;
  explicit GlobalShortcuts(std::unique_ptr<KeyGrabber> grabber) : grabber_(std::move(grabber)) {}

  // Refuses an accelerator that does not parse, one already registered, or one the system refuses.
  std::optional<std::string> register_shortcut(const std::string &text, Handler handler);
  // Refuses an accelerator that does not parse or is not registered.
  std::optional<std::string> unregister_shortcut(const std::string &text);
  bool registered(const std::string &text) const;

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<KeyGrabber> grabber_;
  std::map<Accelerator, std::shared_ptr<Handler>> handlers_;
};

// The process-wide facility; until start-up installs the platform's, keys cannot be grabbed.
GlobalShortcuts &global_shortcuts();
void install_global_shortcuts(std::unique_ptr<KeyGrabber> grabber);

// hotkey_register's body: unregisters the accelerator (ignoring the result), then registers it
// with on_global_hotkey. The error is "не удалось занять сочетание {accelerator}: {error}".
std::optional<std::string> register_hotkey(Host &host, GlobalShortcuts &shortcuts, const std::string &accelerator);
// hotkey_unregister's body: "не удалось освободить сочетание {accelerator}: {error}".
std::optional<std::string> unregister_hotkey(GlobalShortcuts &shortcuts, const std::string &accelerator);

// On a press (a release is ignored): the main window comes forward, then the page gets
// "pernoka://global-hotkey" with the accelerator text.
void on_global_hotkey(const std::string &accelerator, Host &host, KeyState state);
// The tray's quick note: the main window comes forward, then "pernoka://quick-note" (null).
void open_quick_note(Host &host);

} // namespace pernoka
