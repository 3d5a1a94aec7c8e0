/*
 * Reads a whole file into memory, up to a byte limit, and reports the outcome as a status with a
 * problem text. read_start_file checks the path, opens it and then checks the open descriptor
 * again, since the path may have changed in between. The other two functions serve the caller
 * afterwards: one prints problems to stderr, the other renames a file so that its content is kept.
 */
#include "start_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "atomic_file.h"
#include "os_error.h"

namespace pernoka {
namespace {

StartFile refused(StartFileStatus status, std::string problem) {
  StartFile out;
  out.status = status;
  out.problem = std::move(problem);
  return out;
}

std::string kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "канал (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "устройство";
  if (S_ISDIR(mode)) return "каталог";
  if (S_ISSOCK(mode)) return "сокет";
  return "не обычный файл";
}

} // namespace

StartFile read_start_file(const std::filesystem::path &file, std::uint64_t limit) {
  // The kind is checked before the file is opened, so that opening a device has no effect on
  // it; the open itself never waits (a FIFO swapped in meanwhile is caught by fstat below).
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    // A missing file, or a path component that is not a folder, is no problem to report: the
    // answer is a default-constructed StartFile.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return refused(StartFileStatus::Failed, os_error_text(errno));
  }
  if (!S_ISREG(st.st_mode)) return refused(StartFileStatus::NotRegular, "это " + kind_of(st.st_mode));
  // O_NOCTTY keeps a terminal swapped in at this path from becoming the process's controlling
  // terminal.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return refused(StartFileStatus::Failed, os_error_text(errno));
  }
  StartFile out;
  // Closes the descriptor on each way out after the open. The result is built before the call, so
  // errno is read before close can change it.
  auto close_with = [&](StartFile result) {
    ::close(fd);
    return result;
  };
  if (::fstat(fd, &st) != 0) return close_with(refused(StartFileStatus::Failed, os_error_text(errno)));
  if (!S_ISREG(st.st_mode)) return close_with(refused(StartFileStatus::NotRegular, "это " + kind_of(st.st_mode)));
  auto too_large = [&] {
    return refused(StartFileStatus::TooLarge, "файл больше " + std::to_string(limit) + " байт");
  };
  // A file of exactly limit bytes passes; a larger one is refused before memory is reserved for
  // it.
  if (static_cast<std::uint64_t>(st.st_size) > limit) return close_with(too_large());
  out.bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return close_with(refused(StartFileStatus::Failed, os_error_text(errno)));
    }
    if (n == 0) break;
    // The file may grow while it is read: the limit holds for what is read, not for the stat.
    if (out.bytes.size() + static_cast<std::size_t>(n) > limit) return close_with(too_large());
    out.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  out.status = StartFileStatus::Read;
  return close_with(std::move(out));
}

void log_start_file_problem(const std::filesystem::path &file, const StartFile &result) {
  if (result.status == StartFileStatus::Read || result.status == StartFileStatus::Missing) return;
  std::fprintf(stderr, "pernoka: %s не прочитан (%s); взяты значения по умолчанию\n", file.c_str(),
               result.problem.c_str());
  std::fflush(stderr);
}

// Answers the new path, or an empty one when the rename fails. The suffix is appended to the full
// name, so the file stays in its folder.
std::filesystem::path move_damaged_aside(const std::filesystem::path &file) {
  std::filesystem::path aside = file;
  aside += ".damaged-" + nanos_since_epoch();
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  return ec ? std::filesystem::path() : aside;
}

} // namespace pernoka
