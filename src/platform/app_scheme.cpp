// The page's own origin, app://localhost/: the embedded assets, with the content security
// policy (and the script hashes) on HTML pages.
#include <string>

#include "scheme_response.h"
#include "web_shell.h"

namespace pernoka {

void handle_app_request(WebKitURISchemeRequest *request, WebShell &shell) {
  const AppContext &ctx = shell.services().context;
  const char *raw_path = webkit_uri_scheme_request_get_path(request);
  std::string key = raw_path && *raw_path ? raw_path : "/";
  if (key == "/") key = "/index.html";
  std::optional<Bytes> bytes;
  try {
    bytes = ctx.assets->get(key);
  } catch (const std::exception &) {
    bytes.reset();
  }
  if (!bytes) {
    std::string text = "not found: " + key;
    finish_request(request, 404, "text/plain", Bytes(text.begin(), text.end()));
    return;
  }
  std::string type = content_type_for(key);
  HeaderList headers{{"X-Content-Type-Options", "nosniff"}};
  if (type == "text/html") {
    type += "; charset=utf-8";
    headers.emplace_back("Content-Security-Policy", ctx.csp_for(key));
  }
  finish_request(request, 200, type, std::move(*bytes), std::move(headers));
}

} // namespace pernoka
