// Asks the page to save what it holds before the program ends: the page's own function
// window.__pernokaFlush (an async function; absent, there is nothing to wait for). It is told how many
// key presses the view has been handed, so that it first waits (within its bound) for those that are
// still on their way to it.
#pragma once

#include <webkit2/webkit2.h>

#include "lib/key_tally.h"
#include "lib/tray_menu.h"

namespace pernoka {

class WebViewFlush final : public PageFlush {
 public:
  explicit WebViewFlush(WebKitWebView *view);
  void flush(std::function<void()> done) override;

 private:
  WebKitWebView *view_;
  KeyTally keys_;
};

} // namespace pernoka
