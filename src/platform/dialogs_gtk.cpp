/*
 * Shows the page's file chooser and message dialogs and reports the result through a callback.
 * open and message both describe the request as JSON and first ask test_dialog_answer; a scripted
 * answer goes straight to done and no dialog is shown. Otherwise open passes the request to
 * show_file_chooser, while message builds a modal GTK dialog whose response ends in
 * on_message_response.
 */
#include "dialogs_gtk.h"

#include <sys/stat.h>

#include "file_chooser_gtk.h"
#include "lib/update_test_settings.h"

namespace pernoka {
namespace {

struct MessageState {
  std::function<void(std::optional<std::size_t>)> done;
  std::size_t buttons;
};

void on_message_response(GtkDialog *dialog, gint response, gpointer data) {
  auto *state = static_cast<MessageState *>(data);
  std::optional<std::size_t> pressed;
  // Response ids are button indexes; GTK's own, such as the one for closing the window, are
  // negative and leave pressed empty. With 2 buttons, 1 gives 1 and -4 gives nullopt.
  if (response >= 0 && static_cast<std::size_t>(response) < state->buttons) pressed = static_cast<std::size_t>(response);
  // The callback is taken out first and called last, so state and dialog are gone even if it opens
  // another dialog.
  auto done = std::move(state->done);
  delete state;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  done(pressed);
}

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case MessageKind::Error: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_INFO;
  }
}

} // namespace

GtkWindow *GtkDialogs::parent() const {
  if (!app_) return nullptr;
  if (GtkWindow *active = gtk_application_get_active_window(app_)) return active;
  GList *windows = gtk_application_get_windows(app_);
  return windows ? GTK_WINDOW(windows->data) : nullptr;
}

void GtkDialogs::open(const OpenDialogOptions &o, std::function<void(std::vector<std::string>)> done) {
  OpenDialogTexts texts = open_dialog_texts(o);
  Json asked{{"title", texts.title}, {"accept", texts.accept}, {"cancel", texts.cancel}, {"multiple", o.multiple},
             {"defaultPath", o.default_path ? Json(*o.default_path) : Json(nullptr)}};
  if (auto answer = test_dialog_answer(o.directory ? "folder" : "open", asked)) {
    std::vector<std::string> paths;
    if (answer->is_string()) paths.push_back(answer->get<std::string>());
    if (answer->is_array()) {
      for (const Json &p : *answer) {
        if (p.is_string()) paths.push_back(p.get<std::string>());
      }
    }
    done(std::move(paths));
    return;
  }
  FileChooserRequest request{parent(), o.directory, o.multiple, std::move(texts), std::nullopt, std::nullopt};
  if (o.default_path && !o.default_path->empty()) {
    struct stat st {};
    bool folder = ::stat(o.default_path->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // An existing folder, or any path in the folder chooser, sets where the chooser opens;
    // anything else, even a missing path, is passed as the chosen file.
    if (folder || o.directory) request.folder = *o.default_path;
    else request.file = *o.default_path;
  }
  show_file_chooser(request, std::move(done));
}

void GtkDialogs::message(const MessageDialogOptions &o, std::function<void(std::optional<std::size_t>)> done) {
  Json asked{{"title", o.title ? Json(*o.title) : Json(nullptr)}, {"message", o.message}, {"buttons", o.buttons}};
  if (auto answer = test_dialog_answer("message", asked)) {
    std::optional<std::size_t> pressed;
    for (std::size_t i = 0; answer->is_string() && i < o.buttons.size(); ++i) {
      // A text matching no label leaves pressed empty; with equal labels the last one wins.
      if (o.buttons[i] == answer->get<std::string>()) pressed = i;
    }
    done(pressed);
    return;
  }
  GtkWidget *dialog = gtk_message_dialog_new(parent(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(o.kind), GTK_BUTTONS_NONE, "%s", o.message.c_str());
  if (o.title) gtk_window_set_title(GTK_WINDOW(dialog), o.title->c_str());
  // The confirming button (the first label) goes last, where the desktop puts the affirmative one.
  for (std::size_t i = o.buttons.size(); i-- > 0;) {
    // The id stays the label's index whatever the order: for {Yes, No}, No is added first with id
    // 1, then Yes with id 0.
    gtk_dialog_add_button(GTK_DIALOG(dialog), o.buttons[i].c_str(), static_cast<gint>(i));
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
  auto *state = new MessageState{std::move(done), o.buttons.size()};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), state);
  gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace pernoka
