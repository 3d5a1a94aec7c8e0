#include "update_install.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "os_error.h"

namespace pernoka {
namespace {

bool under_system_folder(const std::string &path) {
  static const char *prefixes[] = {"/usr/", "/bin/", "/sbin/", "/lib", "/opt/", "/snap/", "/nix/", "/var/lib/", "/app/"};
  for (const char *p : prefixes)
    if (path.rfind(p, 0) == 0) return true;
  return false;
}

} // namespace

std::optional<std::filesystem::path> self_owned_install(const std::filesystem::path &program) {
  std::error_code ec;
  auto real = std::filesystem::canonical(program, ec);
  if (ec) return std::nullopt;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
  if (under_system_folder(real.string())) return std::nullopt;
  if (::access(real.parent_path().c_str(), W_OK) != 0) return std::nullopt;
  return real;
}

std::optional<std::filesystem::path> own_install_target() {
  if (const char *appimage = std::getenv("APPIMAGE"); appimage && *appimage) return self_owned_install(appimage);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return self_owned_install(exe);
}

std::optional<std::string> install_bundle(const std::filesystem::path &target, const Bytes &bundle) {
  struct stat st;
  mode_t mode = (::stat(target.c_str(), &st) == 0) ? ((st.st_mode & 07777) | 0100) : 0755;
  // The bundle is written whole and flushed under a name of its own, made executable and
  // flushed again, and only then takes the program's place.
  const auto staged = temp_path_for(target);
  std::error_code ec = write_atomically(staged, std::string_view(reinterpret_cast<const char *>(bundle.data()), bundle.size()));
  if (ec) return path_error(staged.string(), ec.value());
  auto fail = [&](int err) {
    ::unlink(staged.c_str());
    return path_error(target.string(), err);
  };
  int fd = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(errno);
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail(err);
  }
  ::close(fd);
  if (::rename(staged.c_str(), target.c_str()) != 0) return fail(errno);
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

} // namespace pernoka
