// The key grabber over the desktop portal's GlobalShortcuts interface, for displays other than
// X11: each accelerator gets its own portal session with one shortcut bound (the desktop may ask
// the user to confirm); the portal's Activated and Deactivated signals are the presses and
// releases.
#pragma once

#include <memory>

#include "lib/hotkeys.h"

namespace pernoka {

// Call on the main thread once GTK is up: presses are delivered on the main thread. Answers null
// when there is no session bus or the portal does not offer GlobalShortcuts (its version property
// is not readable).
std::unique_ptr<KeyGrabber> make_portal_key_grabber();

} // namespace pernoka
