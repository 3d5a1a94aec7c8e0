// The user's confirmation before each enrolment and unlock, asked in a host message dialog on the
// main loop; the answer continues the command, so no thread waits while the dialog is open.
#pragma once

#include <functional>

#include "keyring_hello_provider.h"
#include "lib/dialogs.h"

namespace pernoka {

MessageDialogOptions hello_prompt_dialog(HelloPrompt prompt);

// Asks on the main thread and calls answer once there: true only when the confirming button was
// pressed.
using HelloAsk = std::function<void(HelloPrompt, std::function<void(bool)> answer)>;
HelloAsk ask_with_dialog(Dialogs &dialogs);

} // namespace pernoka
