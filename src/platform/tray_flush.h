// Asks the page to save what it holds before the program ends: the page's own function
// window.__pernokaFlush (an async function; absent, there is nothing to wait for).
#pragma once

#include <webkit2/webkit2.h>

#include "lib/tray_menu.h"

namespace pernoka {

class WebViewFlush final : public PageFlush {
 public:
  explicit WebViewFlush(WebKitWebView *view) : view_(view) {}
  void flush(std::function<void()> done) override;

 private:
  WebKitWebView *view_;
};

} // namespace pernoka
