// The user's confirmation before each enrolment and unlock, asked in a host message dialog on the
// main thread while the calling task waits.
#pragma once

#include <functional>

#include "keyring_hello_provider.h"
#include "lib/dialogs.h"
#include "lib/host.h"

namespace pernoka {

MessageDialogOptions hello_prompt_dialog(HelloPrompt prompt);
// Answers true only when the confirming button was pressed; call it off the main thread.
std::function<bool(HelloPrompt)> confirm_with_dialog(MainThread &main, Dialogs &dialogs);

} // namespace pernoka
