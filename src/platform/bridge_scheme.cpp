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
//
// The main thread never waits on a request: a large body arrives in chunks through the main loop
// and is held once, the command runs where its table says, and its answer is finished from the
// main loop ahead of frame drawing (an animating page draws a frame every 16 ms). An answer's
// bytes are handed to the response as they are, never copied again.
#include <memory>

#include "lib/facilities.h"
#include "scheme_response.h"
#include "web_shell.h"

namespace pernoka {
namespace {

HeaderList cors() { return {{"Access-Control-Allow-Origin", kAppOrigin}, {"Cache-Control", "no-store"}}; }

std::string json_text(const Json &value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

void answer(WebKitURISchemeRequest *request, Answer a, HeapTrim *trim = nullptr) {
  std::string text;
  switch (a.kind) {
    case Answer::Kind::Value:
      text = json_text(a.value);
      if (trim) trim->passed(text.size());
      finish_request(request, 200, "application/json", std::move(text), cors());
      break;
    case Answer::Kind::Raw:
      if (trim) trim->passed(a.bytes.size());
      finish_request(request, 200, "application/octet-stream", std::move(a.bytes), cors());
      break;
    case Answer::Kind::Error: finish_request(request, 400, "application/json", json_text(Json(a.error)), cors()); break;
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

// Finishes the answer on the main thread: at once when the body answered there, else at high
// priority, ahead of the main loop's default and drawing work.
Responder responder_for(WebKitURISchemeRequest *request, MainThread &main, HeapTrim &trim) {
  g_object_ref(request);
  return [request, &main, &trim](Answer a) {
    if (main.on_main_thread()) {
      answer(request, std::move(a), &trim);
      g_object_unref(request);
      return;
    }
    struct Pending {
      WebKitURISchemeRequest *request;
      Answer answer;
      HeapTrim &trim;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
          auto *p = static_cast<Pending *>(data);
          answer(p->request, std::move(p->answer), &p->trim);
          g_object_unref(p->request);
          p->request = nullptr;
          return G_SOURCE_REMOVE;
        },
        new Pending{request, std::move(a), trim}, [](gpointer data) { delete static_cast<Pending *>(data); });
  };
}

void run_command(WebKitURISchemeRequest *request, WebShell &shell, const std::string &command, Request req) {
  Responder respond = responder_for(request, shell.services().host.main, shell.heap_trim());
  if (command.rfind("plugin:", 0) == 0) {
    shell.services().facilities.dispatch(std::move(req), Caller{"main", true}, std::move(respond));
    return;
  }
  if (!shell.dispatcher().dispatch_command(std::move(req), respond)) respond(Answer::fail("неизвестная команда " + command));
}

} // namespace

void handle_bridge_request(WebKitURISchemeRequest *request, WebShell &shell) {
  if (!shell.trusted(request)) {
    finish_request(request, 403, "application/json", json_text(Json("запрос отклонён: недоверенный источник")));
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

  WebShell *shell_ptr = &shell;
  read_request_body_async(request, [request, shell_ptr, command, headers = headers_of(request)](
                                       Bytes body, std::string error) mutable {
    if (!error.empty()) {
      answer(request, Answer::fail(error));
      return;
    }
    shell_ptr->heap_trim().passed(body.size());
    run_command(request, *shell_ptr, command, make_request(command, std::move(headers), std::move(body)));
  });
}

} // namespace pernoka
