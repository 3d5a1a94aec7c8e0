/*
 * Key presses are counted as the view receives them, and the count starts again when a new
 * document is committed. flush hands the count to a script in the page and returns at once;
 * on_flushed later finishes the call and runs the caller's callback, which travels as a heap copy
 * through the C API.
 */
#include "tray_flush.h"

namespace pernoka {
namespace {

constexpr const char *kFlushScript =
    "if (typeof window.__pernokaFlush === 'function') await window.__pernokaFlush(keys); return true;";

void on_flushed(GObject *view, GAsyncResult *result, gpointer data) {
  // flush allocated this copy; it is run and freed here once, on success and failure alike.
  auto *done = static_cast<std::function<void()> *>(data);
  // A failing flush ends the wait too: the page had its chance.
  if (JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  (*done)();
  delete done;
}

} // namespace

WebViewFlush::WebViewFlush(WebKitWebView *view) : view_(view) {
  if (!view_) return;
  // Connected before the view's own handler, which hands the press on to the page.
  auto on_key = +[](GtkWidget *, GdkEventKey *event, gpointer self) -> gboolean {
    static_cast<WebViewFlush *>(self)->keys_.press(event->time, event->hardware_keycode);
    return FALSE;
  };
  auto on_load = +[](WebKitWebView *, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<WebViewFlush *>(self)->keys_.reset();
  };
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load), this);
}

void WebViewFlush::flush(std::function<void()> done) {
  if (!view_) {
    // With no view there is no page to ask, so done runs before flush returns.
    done();
    return;
  }
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert(&args, "keys", "d", static_cast<double>(keys_.count()));
  webkit_web_view_call_async_javascript_function(view_, kFlushScript, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                 nullptr, on_flushed, new std::function<void()>(std::move(done)));
}

} // namespace pernoka
