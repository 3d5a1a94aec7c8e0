// An owned file descriptor, and where the file it names lies now.
#pragma once

#include <filesystem>
#include <optional>

namespace pernoka {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(Fd &&other) noexcept : fd_(other.release()) {}
  Fd &operator=(Fd &&other) noexcept;
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;

  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The real path of the open file, as the kernel holds it (links resolved); errno in *err on failure.
std::optional<std::filesystem::path> fd_real_path(int fd, int *err);

} // namespace pernoka
