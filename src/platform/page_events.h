// Host → page events through the main view's script context.
#pragma once

#include <webkit2/webkit2.h>

#include "lib/host.h"

namespace pernoka {

class WebViewEvents final : public PageEvents {
 public:
  explicit WebViewEvents(WebKitWebView *view) : view_(view) {}
  void deliver(const std::string &name, const Json &payload) override;

 private:
  WebKitWebView *view_;
};

} // namespace pernoka
