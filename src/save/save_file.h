// save_file: the page's file (the raw body) written where the user chooses in the system's save
// dialog. The suggested name comes percent-encoded in "x-save-name"; the answer is true when the
// file was written, false when the dialog was cancelled.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/dispatcher.h"

namespace pernoka {

inline constexpr const char *kSaveNameHeader = "x-save-name";

inline constexpr const char *kSaveDialogTitle = "Сохранить как";

struct SaveDialogSettings {
  std::string default_name;              // a base name
  std::optional<std::string> extension;  // the one filter: label and pattern "*.{extension}"
  std::string title = kSaveDialogTitle;
  // The folder of the last file saved in this run; none: the user's documents folder.
  std::optional<std::string> start_folder;
};

// The platform's save dialog: ask runs on the main thread and replies there once, with the
// chosen file's path (a URI when it has no local path) or nothing when cancelled.
class SaveDialog {
 public:
  virtual ~SaveDialog() = default;
  virtual void ask(const SaveDialogSettings &settings, std::function<void(std::optional<std::string>)> reply) = 0;
};

// The part after the last dot; none without a dot, when the only dot is the first character, or
// when nothing follows the dot.
std::optional<std::string> save_extension(const std::string &name);
// The last "/"-separated part of a decoded name ("." and ".." give an empty name).
std::string save_base_name(const std::string &name);
SaveDialogSettings save_dialog_settings(const std::string &decoded_name);
// A name holding a control byte (a line break, a tab, a decoded %00…) is refused before any
// dialog: "недопустимое имя файла: {name}".
std::optional<std::string> refused_save_name(const std::string &decoded_name);

// Writes the bytes over the chosen file through a temporary file in its folder (fsync, rename),
// keeping an existing file's permissions and writing through a link to its target.
std::optional<std::string> write_saved_file(const std::string &path, const Bytes &bytes);

// Started on the main thread (a later command): shows the dialog there and answers once the user
// chose and the file is written, or cancelled; no thread waits for the dialog meanwhile.
void save_file(std::shared_ptr<const Request> request, Host &host, SaveDialog &dialog, Responder respond);

// The platform's dialog, installed once at start-up.
void install_save_dialog(std::shared_ptr<SaveDialog> dialog);
void save_file_command(std::shared_ptr<const Request> request, Host &host, Responder respond);

} // namespace pernoka
