#include "dialogs.h"

#include <atomic>
#include <future>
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
  return o;
}

MessageDialogOptions message_dialog_options(const Request &r) {
  MessageDialogOptions o;
  o.message = arg_text(r, "message");
  o.title = arg_optional_text(r, "title");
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

namespace {

// Shows a dialog on the main thread and waits (on this worker) for its one answer.
template <class T, class Show>
T ask_on_main(Host &host, Show show) {
  auto promise = std::make_shared<std::promise<T>>();
  auto answered = std::make_shared<std::atomic<bool>>(false);
  auto answer = promise->get_future();
  host.main.post([show, promise, answered] {
    show([promise, answered](T value) {
      if (!answered->exchange(true)) promise->set_value(std::move(value));
    });
  });
  return answer.get();
}

} // namespace

void install_dialog_facility(Facilities &f, Dialogs &dialogs) {
  Dialogs *d = &dialogs;
  f.add("plugin:dialog|open", RunMode::Task, [d](const Request &r, Host &host) {
    OpenDialogOptions options = open_dialog_options(r);
    auto paths = ask_on_main<std::vector<std::string>>(
        host, [d, options](auto done) { d->open(options, std::move(done)); });
    return Answer::of(open_dialog_answer(options, paths));
  });
  f.add("plugin:dialog|message", RunMode::Task, [d](const Request &r, Host &host) {
    MessageDialogOptions options = message_dialog_options(r);
    auto pressed = ask_on_main<std::optional<std::size_t>>(
        host, [d, options](auto done) { d->message(options, std::move(done)); });
    return Answer::of(message_dialog_answer(options, pressed));
  });
}

} // namespace pernoka
