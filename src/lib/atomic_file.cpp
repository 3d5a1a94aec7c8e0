#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pernoka {

std::string nanos_since_epoch() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return std::to_string(ns < 0 ? 0 : ns);
}

std::string temp_name() {
  static std::atomic<std::uint64_t> counter{0};
  return ".pernoka-" + nanos_since_epoch() + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".tmp";
}

unsigned usual_file_mode() {
  static const unsigned mode = [] {
    // The process's mask as the kernel reports it; umask() itself would change it to read it.
    unsigned mask = 022;
    if (FILE *status = std::fopen("/proc/self/status", "re")) {
      char line[256];
      while (std::fgets(line, sizeof line, status)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
          mask = value;
          break;
        }
      }
      std::fclose(status);
    }
    return 0666u & ~mask;
  }();
  return mode;
}

std::filesystem::path temp_path_for(const std::filesystem::path &target) { return target.parent_path() / temp_name(); }

std::error_code write_atomically_at(int dir_fd, const std::string &name, const void *data, std::size_t size,
                                    std::optional<unsigned> mode, bool replace) {
  if (!replace) {
    // Nothing is written for a name that is taken already; the rename below decides in the end.
    struct stat there {};
    if (::fstatat(dir_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return {EEXIST, std::generic_category()};
  }
  // The replaced file keeps its permission bits unless the caller names others; a new one gets the
  // process's usual bits.
  if (replace && !mode) {
    struct stat before {};
    if (::fstatat(dir_fd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(before.st_mode)) {
      mode = before.st_mode & 07777;
    }
  }
  if (!mode) mode = usual_file_mode();
  // Never readable by more than the file will be while its bytes are written.
  const std::string temp = temp_name();
  int fd = ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, *mode & 0600);
  if (fd < 0) return {errno, std::generic_category()};
  auto fail = [&](int err) {
    if (fd >= 0) ::close(fd);
    ::unlinkat(dir_fd, temp.c_str(), 0);
    return std::error_code(err, std::generic_category());
  };
  const char *p = static_cast<const char *>(data);
  std::size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (mode && ::fchmod(fd, static_cast<mode_t>(*mode)) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno);
  if (replace) {
    if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) return fail(errno);
  } else if (::renameat2(dir_fd, temp.c_str(), dir_fd, name.c_str(), RENAME_NOREPLACE) != 0) {
    // A file system without the flag: a hard link takes the name only while it is free, as well.
    if (errno != EINVAL && errno != ENOSYS) return fail(errno);
    if (::linkat(dir_fd, temp.c_str(), dir_fd, name.c_str(), 0) != 0) return fail(errno);
    ::unlinkat(dir_fd, temp.c_str(), 0);
  }
  // The new content is in place; a folder that cannot be flushed still says the write is not safe.
  if (::fsync(dir_fd) != 0 && errno != EINVAL) return {errno, std::generic_category()};
  return {};
}

std::error_code write_atomically(const std::filesystem::path &target, std::string_view bytes,
                                 std::optional<unsigned> mode) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return {errno, std::generic_category()};
  std::error_code ec = write_atomically_at(dir, target.filename().string(), bytes.data(), bytes.size(), mode);
  ::close(dir);
  return ec;
}

} // namespace pernoka
