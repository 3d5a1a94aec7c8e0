// The web side of the main window: the web context with the page's own scheme and the bridge,
// and the main web view.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "app_services.h"
#include "dialogs_gtk.h"
#include "lib/dispatcher.h"
#include "lib/page_recovery.h"

namespace pernoka {

inline constexpr const char *kAppScheme = "app";
inline constexpr const char *kBridgeScheme = "ipc";
inline constexpr const char *kAppOrigin = "app://localhost";

struct WebShellOptions {
  bool automation = false;   // test builds: answer WebKitWebDriver
  bool console_to_stdout = false;
};

class WebShell {
 public:
  WebShell(Services &services, Dispatcher &dispatcher, WebShellOptions options)
      : services_(services), dispatcher_(dispatcher), options_(options), dialogs_(services.app) {}

  WebKitWebContext *create_context();
  // The main view inside the window, loading the configured start page from the embedded assets.
  WebKitWebView *create_main_view(GtkWindow *window, const WindowConfig &config);
  WebKitWebView *main_view() const { return main_view_; }

  // Whether a request comes from the main view while it shows the app's own page.
  bool trusted(WebKitURISchemeRequest *request) const;
  // Told when the main view's web process ended: loads the start page again, or gives up.
  PageRecovery &recovery() { return *recovery_; }

  Services &services() { return services_; }
  const Dispatcher &dispatcher() const { return dispatcher_; }
  // Counts the bridge's large bodies and answers; main thread only.
  HeapTrim &heap_trim() { return services_.heap_trim; }

 private:
  Services &services_;
  Dispatcher &dispatcher_;
  WebShellOptions options_;
  WebKitWebContext *context_ = nullptr;
  WebKitWebView *main_view_ = nullptr;
  std::string start_url_;
  GtkDialogs dialogs_;
  std::unique_ptr<PageRecovery> recovery_;
};

// The page's origin check of a URI: "app://localhost/…".
bool is_app_uri(const char *uri);

void handle_app_request(WebKitURISchemeRequest *request, WebShell &shell);
void handle_bridge_request(WebKitURISchemeRequest *request, WebShell &shell);

} // namespace pernoka
