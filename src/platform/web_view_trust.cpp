#include "web_view_trust.h"

#include <cstdio>

#include "lib/cors_allowlist.h"
#include "lib/update_test_settings.h"

namespace pernoka {

namespace {

// The page answers a server's challenge itself (the sync settings hold the login): a 401 reaches its
// fetch as an answer, never a login dialog over the window that the page's request waits behind.
gboolean on_authenticate(WebKitWebView *, WebKitAuthenticationRequest *request, gpointer) {
  webkit_authentication_request_authenticate(request, nullptr); // go on without: the 401 is the answer
  return TRUE;
}

} // namespace

void install_web_view_cors_allowlist(WebKitWebView *view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  install_cors_allowlist_sink([view](const std::vector<std::string> &patterns) {
    std::vector<const gchar *> list;
    for (const auto &p : patterns) list.push_back(p.c_str());
    list.push_back(nullptr);
    webkit_web_view_set_cors_allowlist(view, list.data());
  });
}

void trust_test_certificate(WebKitWebContext *context) {
  std::string file = test_tls_certificate();
  if (file.empty()) return;
  GError *error = nullptr;
  GTlsCertificate *certificate = g_tls_certificate_new_from_file(file.c_str(), &error);
  if (!certificate) {
    std::fprintf(stderr, "test certificate %s: %s\n", file.c_str(), error ? error->message : "unreadable");
    if (error) g_error_free(error);
    return;
  }
  for (const char *host : {"127.0.0.1", "localhost"}) {
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, host);
  }
  g_object_unref(certificate);
}

} // namespace pernoka
