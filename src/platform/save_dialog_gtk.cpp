/*
 * Asks the user where to save a file and reports the choice through a callback. ask settles the
 * start folder, shows the chooser and returns; on_response runs later from the main loop and turns
 * the answer into a path or nothing. Between the two the reply waits in a heap object, which
 * on_response frees together with the dialog. A test answer skips the dialog and replies before
 * ask returns.
 */
#include "save_dialog_gtk.h"

#include <gtk/gtk.h>

#include "lib/update_test_settings.h"

namespace pernoka {
namespace {

// The buttons in the app's language, not the toolkit's.
constexpr const char *kSaveAccept = "Сохранить";
constexpr const char *kSaveCancel = "Отмена";

struct Pending {
  std::function<void(std::optional<std::string>)> reply;
};

void on_response(GtkNativeDialog *dialog, gint response, gpointer data) {
  auto *pending = static_cast<Pending *>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile *file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    if (file) {
      gchar *path = g_file_get_path(file);
      // A location without a local path is reported as its URI, so the reply can receive either
      // form.
      gchar *uri = path ? nullptr : g_file_get_uri(file);
      chosen = std::string(path ? path : (uri ? uri : ""));
      g_free(path);
      g_free(uri);
      g_object_unref(file);
    }
  }
  // The reply is moved out first and called last, when the state and the dialog are already
  // released, so it may start another dialog.
  auto reply = std::move(pending->reply);
  delete pending;
  g_object_unref(dialog);
  reply(std::move(chosen));
}

} // namespace

void GtkSaveDialog::ask(const SaveDialogSettings &s, std::function<void(std::optional<std::string>)> reply) {
  // Without a folder of its own the chooser opens in the process's working folder: the last
  // folder saved to, else the user's documents folder (XDG), else home.
  std::string folder;
  // A remembered folder that has since been deleted fails this test, and the choice falls through
  // to the next one.
  if (s.start_folder && g_file_test(s.start_folder->c_str(), G_FILE_TEST_IS_DIR)) folder = *s.start_folder;
  const char *documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (folder.empty() && documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) folder = documents;
  if (folder.empty()) folder = g_get_home_dir();
  Json asked{{"defaultName", s.default_name},
             {"extension", s.extension ? Json(*s.extension) : Json(nullptr)},
             {"title", s.title},
             {"accept", kSaveAccept},
             {"cancel", kSaveCancel},
             {"folder", folder}};
  if (auto answer = test_dialog_answer("save", asked)) {
    // A JSON string stands for the chosen path, any other value for a cancelled dialog.
    reply(answer->is_string() ? std::optional<std::string>(answer->get<std::string>()) : std::nullopt);
    return;
  }
  GtkFileChooserNative *chooser =
      gtk_file_chooser_native_new(s.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, kSaveAccept, kSaveCancel);
  GtkFileChooser *fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_current_folder(fc, folder.c_str());
  gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  if (!s.default_name.empty()) gtk_file_chooser_set_current_name(fc, s.default_name.c_str());
  if (s.extension) {
    GtkFileFilter *filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, s.extension->c_str());
    // The extension is expected without its dot: "pdf" gives the pattern "*.pdf".
    gtk_file_filter_add_pattern(filter, ("*." + *s.extension).c_str());
    gtk_file_chooser_add_filter(fc, filter); // the chooser takes the filter
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), new Pending{std::move(reply)});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

} // namespace pernoka
