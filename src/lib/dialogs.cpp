/*
 * Reads the arguments of the page's dialog calls, has the platform's Dialogs show them and shapes
 * the result into an answer. Each handler parses its arguments before it opens a dialog and then
 * returns; the answer is sent from the done callback. typed_location is independent of those
 * handlers and resolves a typed path by text alone, without touching the disk.
 */
#include "dialogs.h"

#include <filesystem>
#include <memory>

#include "args.h"
#include "utf8.h"

namespace pernoka {

OpenDialogOptions open_dialog_options(const Request &r) {
  OpenDialogOptions o;
  o.title = arg_optional_text(r, "title");
  o.directory = arg_optional_bool(r, "directory").value_or(false);
  o.multiple = arg_optional_bool(r, "multiple").value_or(false);
  o.default_path = arg_optional_text(r, "defaultPath");
  o.accept_label = arg_optional_text(r, "acceptLabel");
  o.cancel_label = arg_optional_text(r, "cancelLabel");
  return o;
}

OpenDialogTexts open_dialog_texts(const OpenDialogOptions &o) {
  // An empty text counts as not given, so a button or title never ends up blank.
  auto given = [](const std::optional<std::string> &text, const char *fallback) {
    return text && !text->empty() ? *text : std::string(fallback);
  };
  // directory wins over multiple: picking several folders still shows the folder title.
  const char *title = o.directory ? "Выбор папки" : o.multiple ? "Выбор файлов" : "Выбор файла";
  return {given(o.title, title), given(o.accept_label, "Открыть"), given(o.cancel_label, "Отмена")};
}

std::optional<std::string> typed_location(const std::string &text, const std::string &shown_folder,
                                          const std::string &home) {
  namespace fs = std::filesystem;
  if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
  fs::path path;
  if (text.front() == '/') path = text;
  else if (text == "~" || text.rfind("~/", 0) == 0) {
    if (home.empty()) return std::nullopt;
    // With home "/home/u", "~/docs" gives "/home/u/docs" and "~" gives the home folder itself.
    // "~name" does not get here and is treated as a relative name.
    path = fs::path(home) / text.substr(text.size() > 1 ? 2 : 1);
  } else if (!shown_folder.empty() && shown_folder.front() == '/') {
    path = fs::path(shown_folder) / text;
  } else {
    return std::nullopt;
  }
  // "/a/b/../c/" normalises to "/a/c/", then loses its trailing slash; the size check in the loop
  // keeps "/" itself.
  std::string out = path.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

MessageDialogOptions message_dialog_options(const Request &r) {
  MessageDialogOptions o;
  o.message = arg_text(r, "message");
  o.title = arg_optional_text(r, "title");
  // An unknown kind falls back to Info without an error.
  auto kind = arg_optional_text(r, "kind").value_or("info");
  if (kind == "warning") o.kind = MessageKind::Warning;
  else if (kind == "error") o.kind = MessageKind::Error;
  if (r.args.is_object() && r.args.contains("buttons") && !r.args["buttons"].is_null()) {
    const Json &buttons = r.args["buttons"];
    if (!buttons.is_array()) throw ArgumentError("invalid args `buttons` for command `" + r.command + "`: expected a sequence");
    for (const Json &b : buttons) {
      if (!b.is_string()) throw ArgumentError("invalid args `buttons` for command `" + r.command + "`: expected strings");
      o.buttons.push_back(b.get<std::string>());
    }
  }
  // Keeps the list non-empty, which message_dialog_answer needs for its back() call.
  if (o.buttons.empty()) o.buttons.emplace_back(kDefaultMessageButton);
  return o;
}

Json open_dialog_answer(const OpenDialogOptions &options, const std::vector<std::string> &paths) {
  if (paths.empty()) return nullptr;
  if (!options.multiple) return lossy_utf8(paths.front());
  Json out = Json::array();
  for (const auto &p : paths) out.push_back(lossy_utf8(p));
  return out;
}

std::string message_dialog_answer(const MessageDialogOptions &options, std::optional<std::size_t> pressed) {
  if (pressed && *pressed < options.buttons.size()) return options.buttons[*pressed];
  return options.buttons.back();
}

void install_dialog_facility(Facilities &f, Dialogs &dialogs, FolderPicked picked) {
  // The handlers keep this pointer, so dialogs must outlive them.
  Dialogs *d = &dialogs;
  // Started on the main thread and answered from the dialog's own answer: no thread waits while
  // the user decides, so the pool's workers stay free for vault writes.
  f.add_later("plugin:dialog|open", [d, picked](std::shared_ptr<const Request> r, Host &, Responder respond) {
    OpenDialogOptions options = open_dialog_options(*r);
    // options, respond and picked are captured by value, because the callback may run after the
    // handler has returned.
    d->open(options, [options, respond, picked](std::vector<std::string> paths) {
      // Folders are reported before the answer goes out, so the page cannot act on a folder that
      // picked has not been told of. picked gets the path as chosen, not the lossy UTF-8 text of
      // the answer.
      if (options.directory && picked)
        for (const auto &path : paths) picked(path);
      respond(Answer::of(open_dialog_answer(options, paths)));
    });
  });
  f.add_later("plugin:dialog|message", [d](std::shared_ptr<const Request> r, Host &, Responder respond) {
    MessageDialogOptions options = message_dialog_options(*r);
    d->message(options, [options, respond](std::optional<std::size_t> pressed) {
      respond(Answer::of(message_dialog_answer(options, pressed)));
    });
  });
}

} // namespace pernoka
