// Reading the host's own small files at start (preferences, window state, the page's stores)
// without ever blocking on them: only a regular file of at most `limit` bytes is read; a FIFO, a
// device, a folder or an oversized file is refused without being read, so start-up goes on with
// defaults.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pernoka {

enum class StartFileStatus {
  Read,       // bytes holds the whole file
  Missing,    // no such file
  NotRegular, // a FIFO, a device, a socket or a folder: never opened for reading
  TooLarge,   // larger than the limit: not read
  Failed,     // the system refused to open or read it
};

struct StartFile {
  StartFileStatus status = StartFileStatus::Missing;
  std::string bytes;
  std::string problem; // for the log when not Read or Missing
};

StartFile read_start_file(const std::filesystem::path &file, std::uint64_t limit);

// One line on the standard error stream: the file, what is wrong with it, and that defaults apply.
void log_start_file_problem(const std::filesystem::path &file, const StartFile &result);

// Moves a damaged file aside as "{name}.damaged-{nanos}" so that the next save does not overwrite
// the user's bytes; answers the new path, or an empty path when the move failed.
std::filesystem::path move_damaged_aside(const std::filesystem::path &file);

} // namespace pernoka
