// Writing a whole file so that a reader sees either the old file or the whole new one: a
// temporary file beside the target, created new, written, flushed to the disk, renamed over it,
// and the folder flushed so that the rename itself survives a power cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pernoka {

// Nanoseconds since the Unix epoch (0 when the clock reads earlier), as decimal text.
std::string nanos_since_epoch();
// ".{name}.{nanos}.{pid}.{counter}.tmp" ("file" stands in for a missing name): the process id and
// a per-process counter keep two writes of one target in the same clock tick apart.
std::string temp_name_for(const std::string &name);
// temp_name_for the target's name, in the target's folder.
std::filesystem::path temp_path_for(const std::filesystem::path &target);

// Writes the bytes to the entry `name` of the open folder dir_fd: the temporary file is created
// there (never through a link), renamed over `name` within the same folder, then the folder is
// flushed. On failure the temporary file is removed and the error of the failed step is answered;
// before the rename the target is untouched. With a mode, the new file has exactly those
// permission bits before it takes the target's place (else the process's usual ones).
std::error_code write_atomically_at(int dir_fd, const std::string &name, const void *data, std::size_t size,
                                    std::optional<unsigned> mode = std::nullopt);

// The same for a path whose folder exists.
std::error_code write_atomically(const std::filesystem::path &target, std::string_view bytes,
                                 std::optional<unsigned> mode = std::nullopt);

} // namespace pernoka
