// The system's text for an error code: C-locale English (the page matches English words in save
// failures, so a translated message would sort them wrongly), then " (os error N)".
#pragma once

#include <string>

namespace pernoka {

std::string os_error_text(int code);
// "{path}: {system text}"
std::string path_error(const std::string &path, int code);

} // namespace pernoka
