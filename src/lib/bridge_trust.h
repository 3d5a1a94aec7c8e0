// Who may use the bridge: only the main view, while it shows the app's own page, and only for
// requests that carry the app's origin. Everything else is refused before a command runs.
#pragma once

#include <string_view>

namespace pernoka {

inline constexpr std::string_view kAppOriginText = "app://localhost";

inline bool is_app_page(std::string_view uri) {
  return uri.size() > kAppOriginText.size() && uri.substr(0, kAppOriginText.size()) == kAppOriginText &&
         uri[kAppOriginText.size()] == '/';
}

inline bool bridge_caller_trusted(bool from_main_view, std::string_view current_uri, std::string_view origin) {
  return from_main_view && is_app_page(current_uri) && origin == kAppOriginText;
}

} // namespace pernoka
