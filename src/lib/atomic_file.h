// Writing a whole file so that a reader sees either the old file or the whole new one: a
// temporary file beside the target, created new, written, flushed to the disk, renamed over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace pernoka {

// Nanoseconds since the Unix epoch (0 when the clock reads earlier), as decimal text.
std::string nanos_since_epoch();
// ".{name}.{nanos}.tmp" in the target's folder ("file" stands in for a missing name).
std::filesystem::path temp_path_for(const std::filesystem::path &target);

// Writes bytes to target through a temporary file in the same (existing) folder. On failure the
// temporary file is removed and the error of the failed step is answered; the target is untouched.
std::error_code write_atomically(const std::filesystem::path &target, std::string_view bytes);

} // namespace pernoka
