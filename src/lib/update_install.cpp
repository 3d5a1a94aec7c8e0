/*
 * Finds the program file that an update may replace and puts the new bundle in its place.
 * own_install_target picks the candidate, self_owned_install resolves and checks it, and
 * install_bundle writes to the path it is given without repeating those checks.
 */
#include "update_install.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "os_error.h"

namespace pernoka {
namespace {

bool under_system_folder(const std::string &path) {
  // Matched at the start of the path; "/lib" has no closing slash so that /lib64 is covered too.
  static const char *prefixes[] = {"/usr/", "/bin/", "/sbin/", "/lib", "/opt/", "/snap/", "/nix/", "/var/lib/", "/app/"};
  for (const char *p : prefixes)
    if (path.rfind(p, 0) == 0) return true;
  return false;
}

} // namespace

std::optional<std::filesystem::path> self_owned_install(const std::filesystem::path &program) {
  std::error_code ec;
  // Links are resolved first, so a link in the home folder to a file under /usr/ is judged by its
  // real place.
  auto real = std::filesystem::canonical(program, ec);
  if (ec) return std::nullopt;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
  if (under_system_folder(real.string())) return std::nullopt;
  if (::access(real.parent_path().c_str(), W_OK) != 0) return std::nullopt;
  return real;
}

std::optional<std::filesystem::path> own_install_target() {
  // An empty APPIMAGE counts as unset, but a set one that is refused does not fall back to the
  // running file, which for an AppImage lies in its mounted image.
  if (const char *appimage = std::getenv("APPIMAGE"); appimage && *appimage) return self_owned_install(appimage);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return self_owned_install(exe);
}

std::optional<std::string> install_bundle(const std::filesystem::path &target, const Bytes &bundle) {
  struct stat st;
  // The owner's execute bit is added to the existing mode: 0644 becomes 0744, 0755 stays.
  unsigned mode = (::stat(target.c_str(), &st) == 0) ? ((st.st_mode & 07777) | 0100) : 0755;
  // Written whole, executable and flushed under a name of its own before it takes the place.
  std::error_code ec =
      write_atomically(target, std::string_view(reinterpret_cast<const char *>(bundle.data()), bundle.size()), mode);
  if (ec) return path_error(target.string(), ec.value());
  return std::nullopt;
}

} // namespace pernoka
