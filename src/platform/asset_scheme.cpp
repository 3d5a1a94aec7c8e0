/*
 * Answers requests for asset files on a path from the main thread to the pool and back. on_asset
 * copies the path, range and origin result out of the request, a pool task opens the file and
 * reads a requested part, and a task posted to the main thread finishes the request. A whole file
 * is streamed from its descriptor, while a part is read into memory first.
 */
#include "asset_scheme.h"

#include <gio/gunixinputstream.h>

#include <memory>

#include "lib/task_pool.h"
#include "scheme_response.h"
#include "vault/asset_source.h"
#include "web_shell.h"

namespace pernoka {
namespace {

// The URI's path as it is written (still percent-encoded).
std::string encoded_path(WebKitURISchemeRequest *request) {
  GUri *uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  if (!uri) return {};
  // The string belongs to uri, so it is copied before the unref.
  std::string path = g_uri_get_path(uri);
  g_uri_unref(uri);
  return path;
}

// Streams the whole file without reading it into memory first.
void finish_with_file(WebKitURISchemeRequest *request, AssetReply &reply) {
  // The stream takes over the descriptor and closes it (TRUE), so reply must not use it
  // afterwards.
  GInputStream *stream = g_unix_input_stream_new(reply.file.release(), TRUE);
  WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(reply.length));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(reply.status), reply.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response, reply.content_type.c_str());
  SoupMessageHeaders *h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Content-Type", reply.content_type.c_str());
  for (const auto &[name, value] : reply.headers) soup_message_headers_append(h, name.c_str(), value.c_str());
  // This call takes ownership of h, which is why h is not freed below.
  webkit_uri_scheme_response_set_http_headers(response, h);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

struct AssetScheme {
  Host &host;
  HeapTrim *trim;
};

void on_asset(WebKitURISchemeRequest *request, gpointer data) {
  auto *scheme = static_cast<AssetScheme *>(data);
  Host &host = scheme->host;
  HeapTrim *trim = scheme->trim;
  std::string path = encoded_path(request);
  std::optional<std::string> range;
  if (SoupMessageHeaders *headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char *value = soup_message_headers_get_one(headers, "Range")) range = value;
  }
  // The page fetches media through the scheme to play it from memory (the media engine has no
  // handler of its own for this scheme): its own origin may read the answers, no other.
  bool own_page = false;
  if (SoupMessageHeaders *headers = webkit_uri_scheme_request_get_http_headers(request)) {
    const char *origin = soup_message_headers_get_one(headers, "Origin");
    own_page = origin && std::string_view(origin) == kAppOrigin;
  }
  // Keeps the request alive across both thread changes; the posted task drops this reference after
  // finishing it.
  g_object_ref(request);
  Host *h = &host;
  // Opening and reading run on the pool; the request is finished on the main thread.
  host.pool.spawn([h, trim, request, path = std::move(path), range = std::move(range), own_page] {
    auto reply = std::make_shared<AssetReply>(open_asset(h->vault, path, range));
    if (own_page) reply->headers.emplace_back("Access-Control-Allow-Origin", kAppOrigin);
    auto part = std::make_shared<Bytes>();
    // The blocking read of a part happens here, off the main thread. Nothing has been sent yet, so
    // a failed read can still replace the whole reply with a 500.
    if (reply->status == 206) {
      int err = 0;
      auto bytes = read_span(reply->file.get(), reply->offset, reply->length, &err);
      if (bytes) {
        *part = std::move(*bytes);
      } else {
        AssetReply failed;
        failed.status = 500;
        failed.content_type = "text/plain";
        *reply = std::move(failed);
      }
    }
    h->main.post([request, reply, part, trim] {
      // Counted here because the trim counter is for the main thread only. A streamed file adds 0,
      // as its part stays empty.
      if (trim) trim->passed(part->size());
      if (reply->status == 200) finish_with_file(request, *reply);
      else finish_request(request, reply->status, reply->content_type, std::move(*part), reply->headers);
      g_object_unref(request);
    });
  });
}

} // namespace

void register_asset_scheme(WebKitWebContext *context, Host &host, HeapTrim *trim) {
  // Each registration owns its AssetScheme, which WebKit deletes through the callback; host and
  // trim themselves must outlive it.
  webkit_web_context_register_uri_scheme(context, kAssetScheme, on_asset, new AssetScheme{host, trim},
                                         [](gpointer data) { delete static_cast<AssetScheme *>(data); });
  WebKitSecurityManager *sm = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(sm, kAssetScheme);
  // Lets the page's cross-origin fetches use this scheme; the header added in on_asset then
  // decides who may read the answer.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, kAssetScheme);
}

} // namespace pernoka
