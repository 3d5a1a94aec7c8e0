/*
 * Prints documents to PDF from web views in windows that stay hidden. open builds a locked-down
 * view for a label and starts loading; once loaded has been called, print can run WebKit's print
 * operation on that label, and close tears the window down. windows_ owns the Window records,
 * which the signal handlers use through plain pointers. The views share one web context, created
 * on first use. Print results arrive later through the done callback.
 */
#include "print_webkit.h"

#include <cstring>

namespace pernoka {
namespace {

void on_load_changed(WebKitWebView *, WebKitLoadEvent event, gpointer data) {
  auto *w = static_cast<WebKitPrintEngine::Window *>(data);
  if (event == WEBKIT_LOAD_FINISHED && w->loaded) w->loaded();
}

// The print view shows its one document: no navigation elsewhere, no new windows.
gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type, gpointer data) {
  // FALSE leaves responses to WebKit's default handling, so the document's own content can load.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto *w = static_cast<WebKitPrintEngine::Window *>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction *action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Compares the whole URI, so the initial load passes while a link to any other address is
    // refused. New-window requests skip this branch and are ignored below.
    if (uri && w->uri == uri) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Lives on the heap from print until on_print_finished, shared by both signal handlers.
struct PrintJob {
  std::function<void(std::optional<std::string>)> done;
  std::optional<std::string> error;
};

void on_print_failed(WebKitPrintOperation *, GError *error, gpointer data) {
  auto *job = static_cast<PrintJob *>(data);
  // Only records the text. WebKit emits finished after failed as well, and that handler reports
  // it; calling done here too would report twice.
  job->error = std::string("движок печати вернул ошибку: ") + (error && error->message ? error->message : "неизвестная ошибка");
}

void on_print_finished(WebKitPrintOperation *op, gpointer data) {
  auto *job = static_cast<PrintJob *>(data);
  // The callback and error are moved out and the job and operation released first, so done runs
  // last and may start another print.
  auto done = std::move(job->done);
  auto error = std::move(job->error);
  delete job;
  g_object_unref(op);
  if (done) done(std::move(error));
}

} // namespace

WebKitPrintEngine::~WebKitPrintEngine() {
  for (auto &[label, w] : windows_) {
    gtk_widget_destroy(w->window);
    delete w;
  }
  if (context_) g_object_unref(context_);
}

// Ephemeral, so the print views leave no website data on disk. The scheme hook runs once, before
// the first view exists, so that its load can already use those schemes.
WebKitWebContext *WebKitPrintEngine::context() {
  if (!context_) {
    context_ = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (schemes_) schemes_(context_);
  }
  return context_;
}

std::optional<std::string> WebKitPrintEngine::open(const std::string &label, const std::string &uri,
                                                   std::function<void()> loaded) {
  WebKitSettings *settings = webkit_settings_new();
  // A document is only laid out for print, so scripts, storage and file access across URLs are
  // off. Turning JavaScript on here would let page content run.
  webkit_settings_set_enable_javascript(settings, FALSE);
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, TRUE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto *view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context(), "settings", settings,
                                            "default-content-security-policy", kPrintPolicy, nullptr));
  // The view holds its own reference to the settings, so the local one goes whether or not
  // creation worked.
  g_object_unref(settings);
  if (!view) return std::string("вебвью не создан");

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "");
  gtk_window_set_role(GTK_WINDOW(window), label.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), 900, 1200);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view)); // the window itself is never shown

  auto *w = new Window{window, view, uri, std::move(loaded)};
  // The map owns this record. Both handlers are connected before the load starts, because
  // on_decide_policy must see the first navigation and compare it with the stored uri.
  windows_[label] = w;
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), w);
  webkit_web_view_load_uri(view, uri.c_str());
  return std::nullopt;
}

// Early failures are reported through done before print returns; otherwise done is called from
// on_print_finished, after print has returned to the main loop.
void WebKitPrintEngine::print(const std::string &label, const std::filesystem::path &pdf,
                              std::function<void(std::optional<std::string>)> done) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return done(std::string("нет доступа к вебвью: окно ") + label + " закрыто");
  gchar *uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
  if (!uri) return done(std::string("не удалось начать печать: некорректный путь ") + pdf.string());
  WebKitPrintOperation *op = webkit_print_operation_new(it->second->view);
  if (!op) {
    g_free(uri);
    return done(std::string("не удалось начать печать: нет операции печати"));
  }
  GtkPrintSettings *ps = gtk_print_settings_new();
  // These settings select GTK's file printer and its output, so the operation can run without a
  // print dialog.
  gtk_print_settings_set_printer(ps, "Print to File");
  gtk_print_settings_set(ps, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(ps, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(op, ps);
  g_object_unref(ps);
  // Created only after the early exits, because from here on on_print_finished is what frees it.
  auto *job = new PrintJob{std::move(done), std::nullopt};
  g_signal_connect(op, "failed", G_CALLBACK(on_print_failed), job);
  g_signal_connect(op, "finished", G_CALLBACK(on_print_finished), job);
  webkit_print_operation_print(op);
}

void WebKitPrintEngine::close(const std::string &label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  Window *w = it->second;
  windows_.erase(it);
  // The callback is dropped and the handlers are disconnected before the widgets go, since signals
  // emitted during destruction would otherwise reach a record about to be deleted.
  w->loaded = nullptr;
  g_signal_handlers_disconnect_by_data(w->view, w);
  // Destroying the window also destroys the view inside it, so the view needs no separate call.
  gtk_widget_destroy(w->window);
  delete w;
}

} // namespace pernoka
