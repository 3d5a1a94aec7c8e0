// Percent-encoded path headers of raw-body commands ("x-vault-path", "x-vault-root", "x-save-name").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "outcome.h"
#include "request.h"

namespace pernoka {

inline constexpr const char *kVaultPathHeader = "x-vault-path";
inline constexpr const char *kVaultRootHeader = "x-vault-root";

// Decodes "%XX" sequences ("+" stays "+"); the result must be UTF-8. The error texts quote the
// whole value as it came.
Outcome<std::string> decode_path_header(std::string_view value);

// True when the value holds only tab and visible ASCII (32 to 126).
bool header_value_ok(std::string_view value);

// The header's value, refused with "в запросе нет заголовка {name}" when it is missing or holds
// another byte; decoded with decode_path_header.
Outcome<std::string> path_header(const Request &request, const char *name);
// The error text of a missing or unreadable header.
std::string missing_header_text(const char *name);

} // namespace pernoka
