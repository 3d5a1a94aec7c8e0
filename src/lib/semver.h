// Semantic versions ("1.4.0", "2.0.0-rc.1+build.5") and their precedence.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pernoka {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre; // pre-release identifiers; empty for a release
  std::string build;            // ignored by comparisons
  std::string text() const;
};

// Parses the strict form; a leading "v" is accepted. Nothing for anything else.
std::optional<SemVer> parse_semver(std::string_view text);
// Precedence: negative, zero or positive as a is lower than, equal to or higher than b.
int compare_semver(const SemVer &a, const SemVer &b);

} // namespace pernoka
