/*
 * Builds error texts in a C locale created on the first call and kept for the process, falling
 * back to the current locale if that fails.
 */
#include "os_error.h"

#include <cstring>
#include <locale.h>

namespace pernoka {

std::string os_error_text(int code) {
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const char *text = c_locale ? strerror_l(code, c_locale) : std::strerror(code);
  return std::string(text ? text : "Unknown error") + " (os error " + std::to_string(code) + ")";
}

std::string path_error(const std::string &path, int code) { return path + ": " + os_error_text(code); }

} // namespace pernoka
