// The main window's own background follows the page's: where the window shows around the page (the
// resize border of its client-side frame), a dark theme no longer shows a light frame. The page
// tells the host its background colour whenever its theme changes:
//   window_background {color} → null, color "#rgb", "#rrggbb" or "rgb(r, g, b)" (what CSS gives).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dispatcher.h"

namespace pernoka {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb &) const = default;
};

// The colour of the text, or nothing for anything else (names, alpha, out of range).
std::optional<Rgb> parse_page_color(const std::string &text);
// "#rrggbb"
std::string rgb_hex(const Rgb &color);

void install_window_background_command(Dispatcher &dispatcher);

} // namespace pernoka
