/*
 * Sets up the WebKit side of the program: a context that serves two custom schemes from this
 * process, and the main view that shows the app's page. create_context has to run before
 * create_main_view, which builds the view on context_. From then on signal handlers steer the
 * view, refusing foreign navigation, resetting events for a new document and passing a dead page
 * process to the recovery. trusted weighs a request by its view, the main view's address and the
 * Origin header.
 */
#include "web_shell.h"

#include <cstdio>
#include <cstring>

#include "bench_probe.h"
#include "context_menu_gtk.h"
#include "lib/bridge_trust.h"
#include "lib/event_hub.h"
#include "lib/log_place.h"
#include "page_events.h"
#include "web_view_trust.h"

namespace pernoka {

bool is_app_uri(const char *uri) { return uri && is_app_page(uri); }

namespace {

void on_app(WebKitURISchemeRequest *request, gpointer shell) {
  handle_app_request(request, *static_cast<WebShell *>(shell));
}

void on_bridge(WebKitURISchemeRequest *request, gpointer shell) {
  handle_bridge_request(request, *static_cast<WebShell *>(shell));
}

bool opens_outside(const char *uri) {
  return g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://") || g_str_has_prefix(uri, "mailto:") ||
         g_str_has_prefix(uri, "tel:");
}

// The main view stays on the app's own page: web links go to the system's browser, everything
// else is refused.
gboolean on_decide_policy(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves other decisions, such as those on responses, to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto *nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest *req = webkit_navigation_action_get_request(action);
  const char *uri = webkit_uri_request_get_uri(req);
  // New-window requests do not pass here, even for an app page, so they end in the refusal below.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // The gesture test keeps a script from opening the browser without a user's action. The view
  // still ignores the navigation afterwards, so the app's page stays loaded.
  if (uri && opens_outside(uri) && webkit_navigation_action_is_user_gesture(action)) {
    g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void on_load_changed(WebKitWebView *, WebKitLoadEvent event, gpointer shell) {
  // A new document: the old page's subscriptions are gone.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebShell *>(shell)->services().host.events.reset();
}

// The page's process ended under it (a crash in the GL driver, the memory limit): the recovery
// decides what follows.
void on_web_process_terminated(WebKitWebView *, WebKitWebProcessTerminationReason reason, gpointer shell) {
  // Reasons other than these two, including any that WebKit adds later, count as a crash.
  PageEnd why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? PageEnd::OutOfMemory
                : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? PageEnd::ByHost
                                                                   : PageEnd::Crashed;
  static_cast<WebShell *>(shell)->recovery().ended(why);
}

void log_line(const std::string &line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// Automation gets the existing main view instead of a new one, so tests drive the real page.
GtkWidget *on_create_web_view(WebKitAutomationSession *, gpointer view) { return GTK_WIDGET(view); }

// Runs when an automation session starts. The main view is read at that moment and becomes the
// signal's data, so it has to exist by then.
void on_automation_started(WebKitWebContext *, WebKitAutomationSession *session, gpointer shell) {
  auto *s = static_cast<WebShell *>(shell);
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, s->services().context.config.main_binary_name.c_str());
  const auto &p = s->services().context.package;
  webkit_application_info_set_version(info, static_cast<guint64>(p.major), static_cast<guint64>(p.minor),
                                      static_cast<guint64>(p.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), s->main_view());
}

void on_view_close(WebKitWebView *view, gpointer) {
  GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  if (GTK_IS_WINDOW(top)) gtk_widget_destroy(top);
}

} // namespace

WebKitWebContext *WebShell::create_context() {
  const Paths &paths = services_.host.paths;
  std::string data = (paths.data / "webview").string(), cache = (paths.cache / "webview").string();
  WebKitWebsiteDataManager *dm = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                 "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(dm);
  g_object_unref(dm);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Both schemes belong to the context, so they are registered before a view can load from them.
  // The handlers get this as data, so the shell must outlive the context's requests.
  webkit_web_context_register_uri_scheme(context_, kAppScheme, on_app, this, nullptr);
  webkit_web_context_register_uri_scheme(context_, kBridgeScheme, on_bridge, this, nullptr);
  WebKitSecurityManager *sm = webkit_web_context_get_security_manager(context_);
  for (const char *scheme : {kAppScheme, kBridgeScheme}) {
    // Secure keeps requests to these schemes from counting as mixed content; CORS-enabled lets a
    // page of one scheme send requests to the other.
    webkit_security_manager_register_uri_scheme_as_secure(sm, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, scheme);
  }
  register_extra_schemes(context_, services_);
  trust_test_certificate(context_); // the test executable's local https servers only
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(context_, TRUE);
    g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  return context_;
}

WebKitWebView *WebShell::create_main_view(GtkWindow *window, const WindowConfig &config) {
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, options_.automation);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.console_to_stdout);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The context and the automation flag can be set only at construction, hence g_object_new with
  // properties.
  main_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings,
                                            "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
                                            nullptr));
  g_object_unref(settings);
  // Bytes become fractions of one: 255 gives 1.0 and 51 gives 0.2.
  GdkRGBA bg{config.background[0] / 255.0, config.background[1] / 255.0, config.background[2] / 255.0,
             config.background[3] / 255.0};
  webkit_web_view_set_background_color(main_view_, &bg);
  g_signal_connect(main_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(main_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(main_view_, "close", G_CALLBACK(on_view_close), nullptr);
  g_signal_connect(main_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  keep_editing_context_menu(main_view_);
  start_bench_probe(dispatcher_, main_view_); // test builds' --bench only
  install_web_view_cors_allowlist(main_view_);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(main_view_));
  gtk_widget_show(GTK_WIDGET(main_view_));
  // The slash is added here, so config.url comes without one: "index.html" gives kAppOrigin
  // followed by "/index.html". The member is set before the recovery is built, whose reload reads
  // it each time.
  start_url_ = std::string(kAppOrigin) + "/" + config.url;
  // A reload is the same start page in the same view: the bridge goes on trusting it.
  recovery_ = std::make_unique<PageRecovery>(
      services_.host, dialogs_,
      PageRecovery::Platform{[this] { webkit_web_view_load_uri(main_view_, start_url_.c_str()); }, log_line},
      current_log_place());
  recovery_->loaded();
  webkit_web_view_load_uri(main_view_, start_url_.c_str());
  return main_view_;
}

// Gathers the facts and leaves the verdict to bridge_caller_trusted. A missing address or Origin
// is passed as an empty string, and before the main view exists from_main is false. The address is
// read at the time of the request, so a view that has moved on is judged by where it is now.
bool WebShell::trusted(WebKitURISchemeRequest *request) const {
  bool from_main = main_view_ && webkit_uri_scheme_request_get_web_view(request) == main_view_;
  const char *uri = main_view_ ? webkit_web_view_get_uri(main_view_) : nullptr;
  SoupMessageHeaders *headers = webkit_uri_scheme_request_get_http_headers(request);
  const char *origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return bridge_caller_trusted(from_main, uri ? uri : "", origin ? origin : "");
}

} // namespace pernoka
