#include "tray_flush.h"

namespace pernoka {
namespace {

constexpr const char *kFlushScript =
    "if (typeof window.__pernokaFlush === 'function') await window.__pernokaFlush(); return true;";

void on_flushed(GObject *view, GAsyncResult *result, gpointer data) {
  auto *done = static_cast<std::function<void()> *>(data);
  // A failing flush ends the wait too: the page had its chance.
  if (JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  (*done)();
  delete done;
}

} // namespace

void WebViewFlush::flush(std::function<void()> done) {
  if (!view_) {
    done();
    return;
  }
  webkit_web_view_call_async_javascript_function(view_, kFlushScript, -1, nullptr, nullptr, nullptr, nullptr, on_flushed,
                                                 new std::function<void()>(std::move(done)));
}

} // namespace pernoka
