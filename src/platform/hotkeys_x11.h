// The key grabber of this desktop: X11 key grabs through keybinder where the display is X11;
// elsewhere the desktop portal's global shortcuts where it offers them; otherwise nothing can grab
// keys and registrations are refused.
#pragma once

#include <memory>

#include "lib/hotkeys.h"

namespace pernoka {

// Call on the main thread once GTK is up.
std::unique_ptr<KeyGrabber> make_key_grabber(MainThread &main);

} // namespace pernoka
