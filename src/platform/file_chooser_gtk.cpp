#include "file_chooser_gtk.h"

namespace pernoka {
namespace {

// GTK's own rule for its native choosers: the portal inside a sandbox or when asked for.
bool uses_portal() {
  if (g_file_test("/.flatpak-info", G_FILE_TEST_EXISTS) || g_getenv("SNAP")) return true;
  const char *asked = g_getenv("GTK_USE_PORTAL");
  return asked && asked[0] == '1';
}

std::vector<std::string> chosen_files(GtkFileChooser *chooser) {
  std::vector<std::string> paths;
  GSList *names = gtk_file_chooser_get_filenames(chooser);
  for (GSList *n = names; n; n = n->next) {
    paths.emplace_back(static_cast<char *>(n->data));
    g_free(n->data);
  }
  g_slist_free(names);
  return paths;
}

void set_start(GtkFileChooser *chooser, const FileChooserRequest &r) {
  gtk_file_chooser_set_select_multiple(chooser, r.multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (r.folder) gtk_file_chooser_set_current_folder(chooser, r.folder->c_str());
  else if (r.file) gtk_file_chooser_set_filename(chooser, r.file->c_str());
}

// The portal's chooser.
struct NativeState {
  GtkFileChooserNative *chooser;
  std::function<void(std::vector<std::string>)> done;
};

void on_native_response(GtkNativeDialog *, gint response, gpointer data) {
  auto *state = static_cast<NativeState *>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_files(GTK_FILE_CHOOSER(state->chooser));
  auto done = std::move(state->done);
  g_object_unref(state->chooser);
  delete state;
  done(std::move(paths));
}

// GTK's dialog. Its location field holds what the user typed; the dialog itself never takes a
// typed folder in the folder chooser (Enter does nothing, the button stays greyed), so that is
// done here.
struct DialogState {
  GtkWidget *dialog;
  bool directory;
  std::function<void(std::vector<std::string>)> done;
  GtkEntry *location = nullptr; // the location field, once it was shown
};

// The existing folder the location field names, if it names one.
std::optional<std::string> typed_folder(DialogState *state) {
  if (!state->location || !gtk_widget_get_mapped(GTK_WIDGET(state->location))) return std::nullopt;
  gchar *shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(state->dialog));
  auto folder = typed_location(gtk_entry_get_text(state->location), shown ? shown : "", g_get_home_dir());
  g_free(shown);
  if (!folder || !g_file_test(folder->c_str(), G_FILE_TEST_IS_DIR)) return std::nullopt;
  return folder;
}

void update_accept(DialogState *state) {
  GtkWidget *accept = gtk_dialog_get_widget_for_response(GTK_DIALOG(state->dialog), GTK_RESPONSE_ACCEPT);
  if (!accept) return;
  bool chosen = !chosen_files(GTK_FILE_CHOOSER(state->dialog)).empty();
  gtk_widget_set_sensitive(accept, chosen || typed_folder(state).has_value());
}

void on_location_changed(GtkEditable *, gpointer data) { update_accept(static_cast<DialogState *>(data)); }

// The location field is made when first shown: it is found by the focus it takes.
void on_set_focus(GtkWindow *, GtkWidget *widget, gpointer data) {
  auto *state = static_cast<DialogState *>(data);
  if (state->location || !widget || g_strcmp0(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") != 0) return;
  state->location = GTK_ENTRY(widget);
  g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer *>(&state->location));
  g_signal_connect(widget, "changed", G_CALLBACK(on_location_changed), state);
}

void finish(DialogState *state, std::vector<std::string> paths) {
  // Nothing the dialog emits while it is destroyed (the focus let go, the field emptied) may reach
  // the state any more.
  if (state->location) {
    g_signal_handlers_disconnect_by_data(state->location, state);
    g_object_remove_weak_pointer(G_OBJECT(state->location), reinterpret_cast<gpointer *>(&state->location));
  }
  g_signal_handlers_disconnect_by_data(state->dialog, state);
  auto done = std::move(state->done);
  gtk_widget_destroy(state->dialog);
  delete state;
  done(std::move(paths));
}

// Enter in the location field of the folder chooser takes the folder typed there.
gboolean on_key_press(GtkWidget *dialog, GdkEventKey *event, gpointer data) {
  auto *state = static_cast<DialogState *>(data);
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter) return FALSE;
  if (!state->location || gtk_window_get_focus(GTK_WINDOW(dialog)) != GTK_WIDGET(state->location)) return FALSE;
  auto folder = typed_folder(state);
  if (!folder) return FALSE;
  finish(state, {*folder});
  return TRUE;
}

void on_dialog_response(GtkDialog *, gint response, gpointer data) {
  auto *state = static_cast<DialogState *>(data);
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    auto folder = state->directory ? typed_folder(state) : std::nullopt;
    paths = folder ? std::vector<std::string>{*folder} : chosen_files(GTK_FILE_CHOOSER(state->dialog));
  }
  finish(state, std::move(paths));
}

} // namespace

void show_file_chooser(const FileChooserRequest &r, std::function<void(std::vector<std::string>)> done) {
  GtkFileChooserAction action = r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  if (uses_portal()) {
    GtkFileChooserNative *chooser = gtk_file_chooser_native_new(r.texts.title.c_str(), r.parent, action,
                                                                r.texts.accept.c_str(), r.texts.cancel.c_str());
    set_start(GTK_FILE_CHOOSER(chooser), r);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    auto *state = new NativeState{chooser, std::move(done)};
    g_signal_connect(chooser, "response", G_CALLBACK(on_native_response), state);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return;
  }
  GtkWidget *dialog = gtk_file_chooser_dialog_new(r.texts.title.c_str(), r.parent, action, r.texts.cancel.c_str(),
                                                  GTK_RESPONSE_CANCEL, r.texts.accept.c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  set_start(GTK_FILE_CHOOSER(dialog), r);
  auto *state = new DialogState{dialog, r.directory, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), state);
  if (r.directory) {
    g_signal_connect(dialog, "set-focus", G_CALLBACK(on_set_focus), state);
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(on_key_press), state);
  }
  gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace pernoka
