/*
 * Closes a descriptor once its owner goes or takes another, and asks procfs where an open
 * descriptor's file lies.
 */
#include "fd.h"

#include <cerrno>
#include <climits>
#include <string>
#include <unistd.h>

namespace pernoka {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

Fd &Fd::operator=(Fd &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // Releasing leaves the other owner at -1, so one destructor closes the number.
    fd_ = other.release();
  }
  return *this;
}

std::optional<std::filesystem::path> fd_real_path(int fd, int *err) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
    if (n < 0) {
      if (err) *err = errno;
      return std::nullopt;
    }
    // A full buffer may hold a cut path, so 4096 of 4096 bytes retries with 8192.
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  // A descriptor whose file was removed reads as "… (deleted)"; it names no place in a folder.
  if (buf.empty() || buf[0] != '/') {
    if (err) *err = ENOENT;
    return std::nullopt;
  }
  return std::filesystem::path(buf);
}

} // namespace pernoka
