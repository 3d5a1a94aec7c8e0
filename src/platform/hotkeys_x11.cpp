/*
 * Chooses how this session grabs global keys and implements the X11 way. make_key_grabber tries
 * keybinder on an X11 display, then the portal, then a grabber that refuses. KeybinderGrabber
 * passes its calls through MainThread::call, and each binding owns a heap copy of its callback.
 */
#include "hotkeys_x11.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

#include "hotkeys_portal.h"

namespace pernoka {
namespace {

using KeyFn = std::function<void(KeyState)>;

void on_keybinder_press(const char *, void *data) { (*static_cast<KeyFn *>(data))(KeyState::Pressed); }
void free_key_fn(gpointer data) { delete static_cast<KeyFn *>(data); }

// keybinder grabs the key on the root window with the NumLock and CapsLock variants and reports
// presses only. It must be driven from the main thread.
class KeybinderGrabber final : public KeyGrabber {
 public:
  explicit KeybinderGrabber(MainThread &main) : main_(main) {}

  std::optional<std::string> grab(const Accelerator &acc, std::function<void(KeyState)> on_key) override {
    std::string keys = acc.gtk();
    // The lambda captures locals by reference and its result is needed here, so call has to finish
    // it before returning.
    bool ok = main_.call([&] {
      return keybinder_bind_full(keys.c_str(), on_keybinder_press, new KeyFn(std::move(on_key)), free_key_fn) != FALSE;
    });
    if (!ok) return std::string("система отказала: сочетание занято другой программой или недоступно");
    return std::nullopt;
  }

  void ungrab(const Accelerator &acc) override {
    std::string keys = acc.gtk();
    // Removes bindings by key string, so it must be built by the same acc.gtk() as in grab.
    main_.call([&] { keybinder_unbind_all(keys.c_str()); });
  }

 private:
  MainThread &main_;
};

} // namespace

std::unique_ptr<KeyGrabber> make_key_grabber(MainThread &main) {
  GdkDisplay *display = gdk_display_get_default();
  // Asks the actual display, as a GTK build with X11 support may still be running on Wayland.
  if (display && GDK_IS_X11_DISPLAY(display)) {
    keybinder_init();
    return std::make_unique<KeybinderGrabber>(main);
  }
  if (auto portal = make_portal_key_grabber()) return portal;
  return std::make_unique<NoKeyGrabber>();
}

} // namespace pernoka
