// The page's dialogs ("plugin:dialog|open", "plugin:dialog|message"): a folder or file picker and a
// message with the page's own buttons. The platform shows them; this side reads the arguments and
// shapes the answers.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "facilities.h"

namespace pernoka {

struct OpenDialogOptions {
  std::optional<std::string> title;
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> default_path;
  // The page's labels of the confirming and the cancelling button.
  std::optional<std::string> accept_label;
  std::optional<std::string> cancel_label;
};

// What a file or folder dialog shows: the page's texts, else the app's own (never the toolkit's
// English ones).
struct OpenDialogTexts {
  std::string title;
  std::string accept;
  std::string cancel;
};
OpenDialogTexts open_dialog_texts(const OpenDialogOptions &options);

// The folder a path typed into a dialog's location field names: an absolute path as it is, "~"
// and "~/…" below the home folder, anything else below the folder the dialog shows; "." and ".."
// segments and trailing separators resolved by name. None for an empty text or a relative one
// with no folder shown.
std::optional<std::string> typed_location(const std::string &text, const std::string &shown_folder,
                                          const std::string &home);

enum class MessageKind { Info, Warning, Error };

struct MessageDialogOptions {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::Info;
  std::vector<std::string> buttons; // the confirming one first; never empty
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Both are called on the main thread, show the dialog without blocking it, and call done once,
  // on the main thread: with the chosen paths (none when cancelled), or with the index of the
  // pressed button (none when the dialog was closed without one).
  virtual void open(const OpenDialogOptions &options, std::function<void(std::vector<std::string>)> done) = 0;
  virtual void message(const MessageDialogOptions &options, std::function<void(std::optional<std::size_t>)> done) = 0;
};

// The label of a message without buttons of its own.
inline constexpr const char *kDefaultMessageButton = "Ok";

OpenDialogOptions open_dialog_options(const Request &request);
MessageDialogOptions message_dialog_options(const Request &request);
// The open dialog's answer: null when cancelled, the list with `multiple`, else the one path.
Json open_dialog_answer(const OpenDialogOptions &options, const std::vector<std::string> &paths);
// The pressed label; a dialog closed without a button answers the last (cancelling) label.
std::string message_dialog_answer(const MessageDialogOptions &options, std::optional<std::size_t> pressed);

// Told of each folder the user picked in the folder dialog (the user's pick is what lets a folder
// become a vault root).
using FolderPicked = std::function<void(const std::string &folder)>;
void install_dialog_facility(Facilities &facilities, Dialogs &dialogs, FolderPicked picked = nullptr);

} // namespace pernoka
