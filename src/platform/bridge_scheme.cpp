// The host half of the bridge: ipc://localhost/<command>.
//
// Wire format (the page half is packages/app/src/host/bridge.ts):
// - POST, the command name percent-encoded in the path ("plugin%3Afs%7Cread_file").
// - "Content-Type: application/json": the body is a JSON object of arguments.
//   "Content-Type: application/octet-stream": the body is raw bytes; the target travels in
//   headers ("x-vault-path", "x-save-name"), percent-encoded.
// - Answers: 200 "application/json" (a JSON value, null for nothing) or 200
//   "application/octet-stream" (raw bytes); a failure is 400 with the one error text as a JSON
//   string. Every answer carries "Access-Control-Allow-Origin: app://localhost".
// - Only the main view, while it shows the app's own page, may call: anything else is refused
//   before a command runs (print views and other views get no bridge).
#include <memory>

#include "lib/facilities.h"
#include "scheme_response.h"
#include "web_shell.h"

namespace pernoka {
namespace {

HeaderList cors() { return {{"Access-Control-Allow-Origin", kAppOrigin}, {"Cache-Control", "no-store"}}; }

void answer(WebKitURISchemeRequest *request, Answer a) {
  switch (a.kind) {
    case Answer::Kind::Value: {
      std::string text = a.value.dump(-1, ' ', false, Json::error_handler_t::replace);
      finish_request(request, 200, "application/json", Bytes(text.begin(), text.end()), cors());
      break;
    }
    case Answer::Kind::Raw:
      finish_request(request, 200, "application/octet-stream", std::move(a.bytes), cors());
      break;
    case Answer::Kind::Error: {
      std::string text = Json(a.error).dump(-1, ' ', false, Json::error_handler_t::replace);
      finish_request(request, 400, "application/json", Bytes(text.begin(), text.end()), cors());
      break;
    }
  }
}

std::map<std::string, std::string> headers_of(WebKitURISchemeRequest *request) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders *h = webkit_uri_scheme_request_get_http_headers(request);
  if (!h) return out;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, h);
  const char *name, *value;
  while (soup_message_headers_iter_next(&it, &name, &value)) out[name] = value;
  return out;
}

} // namespace

void handle_bridge_request(WebKitURISchemeRequest *request, WebShell &shell) {
  if (!shell.trusted(request)) {
    std::string text = Json("запрос отклонён: недоверенный источник").dump();
    finish_request(request, 403, "application/json", Bytes(text.begin(), text.end()));
    return;
  }
  const char *method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string(method) != "POST") {
    answer(request, Answer::fail("запрос должен быть POST"));
    return;
  }
  const char *path = webkit_uri_scheme_request_get_path(request);
  char *decoded = g_uri_unescape_string(path && *path == '/' ? path + 1 : (path ? path : ""), nullptr);
  std::string command = decoded ? decoded : "";
  g_free(decoded);

  Request req = make_request(command, headers_of(request), read_request_body(request));
  // The request stays alive until its one answer, which is always finished on the main thread.
  g_object_ref(request);
  MainThread &main = shell.services().host.main;
  Responder respond = [request, &main](Answer a) {
    auto shared = std::make_shared<Answer>(std::move(a));
    main.post([request, shared] {
      answer(request, std::move(*shared));
      g_object_unref(request);
    });
  };
  if (command.rfind("plugin:", 0) == 0) {
    shell.services().facilities.dispatch(std::move(req), Caller{"main", true}, std::move(respond));
    return;
  }
  if (!shell.dispatcher().dispatch_command(std::move(req), respond)) respond(Answer::fail("неизвестная команда " + command));
}

} // namespace pernoka
