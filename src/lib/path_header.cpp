/*
 * Turns a request header into a path. path_header admits only tabs and printable ASCII in the raw
 * value, so other bytes have to come as %XX escapes; these are then decoded, and each failure
 * comes back as a message.
 */
#include "path_header.h"

#include "utf8.h"

namespace pernoka {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

Outcome<std::string> decode_path_header(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // Tested before the two digits are read: in "a%4" the escape at i = 1 has only two characters
    // left.
    if (value.size() - i < 3) return Outcome<std::string>::fail("обрезанная последовательность в пути: " + std::string(value));
    int hi = hex_digit(value[i + 1]), lo = hex_digit(value[i + 2]);
    if (hi < 0 || lo < 0) return Outcome<std::string>::fail("нечитаемая последовательность в пути: " + std::string(value));
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Checked on the whole result, because one character can span several escapes, as "%D0%96" does.
  if (!is_valid_utf8(out)) return Outcome<std::string>::fail("путь не в UTF-8: " + std::string(value));
  return Outcome<std::string>::ok(std::move(out));
}

bool header_value_ok(std::string_view value) {
  for (char c : value) {
    auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 32 || b > 126)) return false;
  }
  return true;
}

std::string missing_header_text(const char *name) { return std::string("в запросе нет заголовка ") + name; }

Outcome<std::string> path_header(const Request &request, const char *name) {
  auto value = request.header(name);
  // An unusable value gets the same message as an absent header.
  if (!value || !header_value_ok(*value)) return Outcome<std::string>::fail(missing_header_text(name));
  return decode_path_header(*value);
}

} // namespace pernoka
