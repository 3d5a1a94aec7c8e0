#include "page_events.h"

namespace pernoka {

void WebViewEvents::deliver(const std::string &name, const Json &payload) {
  if (!view_) return;
  // Name and payload travel as JSON string literals, so no event text can become script.
  std::string script = "window.__pernokaBridge&&window.__pernokaBridge.deliver(" + Json(name).dump() + "," +
                       Json(payload.dump(-1, ' ', false, Json::error_handler_t::replace)).dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

} // namespace pernoka
