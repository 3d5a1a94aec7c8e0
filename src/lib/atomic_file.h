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
// ".pernoka-{nanos}-{pid}-{counter}.tmp": short and of the same length whatever the target is
// called, so that a target with a name of the longest legal length can still be written; the
// process id and a per-process counter keep two writes in the same clock tick apart.
std::string temp_name();
// The permission bits a new file gets by the process's mask (0666 without the umask's bits).
unsigned usual_file_mode();
// temp_name in the target's folder.
std::filesystem::path temp_path_for(const std::filesystem::path &target);

// Writes the bytes to the entry `name` of the open folder dir_fd: the temporary file is created
// there (never through a link), renamed over `name` within the same folder, then the folder is
// flushed. On failure the temporary file is removed and the error of the failed step is answered;
// before the rename the target is untouched. With a mode, the new file has exactly those
// permission bits before it takes the target's place; without one, a regular file it replaces
// keeps its bits, and a new file gets the process's usual ones. With `replace` false an existing
// entry is never replaced: the new file takes the name only while nothing holds it (checked by the
// rename itself), else the temporary file is removed and EEXIST answered.
std::error_code write_atomically_at(int dir_fd, const std::string &name, const void *data, std::size_t size,
                                    std::optional<unsigned> mode = std::nullopt, bool replace = true);

// The same for a path whose folder exists.
std::error_code write_atomically(const std::filesystem::path &target, std::string_view bytes,
                                 std::optional<unsigned> mode = std::nullopt);

} // namespace pernoka
