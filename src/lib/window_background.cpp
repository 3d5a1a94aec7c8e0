/*
 * Turns a colour text from the page into three bytes and passes it to the window in one fixed
 * form, "#rrggbb". parse_page_color trims blanks and picks a parser by the first character; a text
 * that this parser refuses makes the command fail and leaves the window's background as it was.
 */
#include "window_background.h"

#include <cstdio>

#include "args.h"

namespace pernoka {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller has seen the '#', so digits start at index 1. In the short form the factor 17 doubles
// a digit: "#1af" gives 1, 10, 15 and so 17, 170, 255, the same as "#11aaff".
std::optional<Rgb> parse_hex(const std::string &t) {
  if (t.size() != 4 && t.size() != 7) return std::nullopt;
  int v[6];
  for (std::size_t i = 1; i < t.size(); ++i)
    if ((v[i - 1] = hex_digit(t[i])) < 0) return std::nullopt;
  if (t.size() == 4) return Rgb{std::uint8_t(v[0] * 17), std::uint8_t(v[1] * 17), std::uint8_t(v[2] * 17)};
  return Rgb{std::uint8_t(v[0] * 16 + v[1]), std::uint8_t(v[2] * 16 + v[3]), std::uint8_t(v[4] * 16 + v[5])};
}

// "rgb(" three integers 0 to 255 apart by commas (blanks allowed around them) ")".
std::optional<Rgb> parse_rgb(const std::string &t) {
  const std::string head = "rgb(";
  if (t.compare(0, head.size(), head) != 0 || t.back() != ')') return std::nullopt;
  int values[3];
  std::size_t at = head.size();
  for (int i = 0; i < 3; ++i) {
    while (at < t.size() && t[at] == ' ') ++at;
    // Stopping after four digits keeps n at 9999 or less, so it cannot overflow before the range
    // check; a fifth digit then fails the separator test.
    int n = 0, digits = 0;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9' && digits < 4) n = n * 10 + (t[at++] - '0'), ++digits;
    if (digits == 0 || n > 255) return std::nullopt;
    while (at < t.size() && t[at] == ' ') ++at;
    if (at >= t.size() || t[at] != (i < 2 ? ',' : ')')) return std::nullopt;
    ++at;
    values[i] = n;
  }
  if (at != t.size()) return std::nullopt;
  return Rgb{std::uint8_t(values[0]), std::uint8_t(values[1]), std::uint8_t(values[2])};
}

} // namespace

std::optional<Rgb> parse_page_color(const std::string &text) {
  std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
  if (from == std::string::npos) return std::nullopt;
  const std::string t = text.substr(from, to - from + 1);
  return t.front() == '#' ? parse_hex(t) : parse_rgb(t);
}

std::string rgb_hex(const Rgb &c) {
  // Room for '#', six digits and the closing zero; a byte needs at most two hex digits.
  char out[8];
  std::snprintf(out, sizeof out, "#%02x%02x%02x", c.r, c.g, c.b);
  return out;
}

void install_window_background_command(Dispatcher &d) {
  // On the main thread: it paints the window.
  d.add("window_background", RunMode::Main, [](const Request &r, Host &host) {
    const std::string text = arg_text(r, "color");
    auto color = parse_page_color(text);
    if (!color) return Answer::fail("недопустимый цвет: " + text);
    host.window.set_background(rgb_hex(*color));
    return Answer::null();
  });
  d.require_args("window_background", {{"color", ArgType::Text}});
}

} // namespace pernoka
