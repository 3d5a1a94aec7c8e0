/*
 * Opens folders by descriptor and submits the real path of each to the caller's check before
 * handing it out. open_folder builds on open_checked_folder, repeating it for each folder it
 * creates, while resolve_existing_prefix only computes a path and opens nothing for the caller.
 */
#include "checked_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace pernoka {
namespace fs = std::filesystem;

std::optional<IoError> open_checked_folder(int at, const char *name, const PlaceCheck &check, Fd &out) {
  Fd dir(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) return system_io_error(errno);
  int err = 0;
  auto real = fd_real_path(dir.get(), &err);
  if (!real) return system_io_error(err);
  if (auto refused = check(*real)) return refused;
  // Set only after the check has passed, so on a refusal or error the caller's descriptor is
  // unchanged.
  out = std::move(dir);
  return std::nullopt;
}

std::optional<IoError> open_folder(const fs::path &folder, bool create, const PlaceCheck &check, Fd &out) {
  if (!create) return open_checked_folder(AT_FDCWD, folder.c_str(), check, out);
  std::vector<std::string> missing;
  fs::path existing = folder;
  struct stat st {};
  // Climbs until something exists, collecting names deepest first: for /v/a/b with only /v
  // present, missing holds b, a, and the reversed loop below creates a, then b inside it.
  while (::stat(existing.c_str(), &st) != 0) {
    if (errno != ENOENT) return system_io_error(errno);
    fs::path up = existing.parent_path();
    if (up == existing || up.empty()) return IoError{ENOENT, "не нашли ни одного существующего каталога на пути"};
    missing.push_back(existing.filename().string());
    existing = up;
  }
  Fd dir;
  if (auto e = open_checked_folder(AT_FDCWD, existing.c_str(), check, dir)) return e;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another writer may create the same folder at the same moment.
    if (::mkdirat(dir.get(), it->c_str(), 0777) != 0 && errno != EEXIST) return system_io_error(errno);
    Fd next;
    if (auto e = open_checked_folder(dir.get(), it->c_str(), check, next)) return e;
    dir = std::move(next);
  }
  out = std::move(dir);
  return std::nullopt;
}

// If /v/link leads to /data and new.md does not exist, /v/link/new.md gives /data/new.md. Errors
// other than a missing or non-folder part end the climb.
std::optional<fs::path> resolve_existing_prefix(const fs::path &path, int *err) {
  fs::path existing = path;
  std::vector<fs::path> rest;
  for (;;) {
    int e = 0;
    if (auto real = canonical_path(existing, &e)) {
      for (auto it = rest.rbegin(); it != rest.rend(); ++it) *real /= *it;
      return real;
    }
    if (e != ENOENT && e != ENOTDIR) {
      if (err) *err = e;
      return std::nullopt;
    }
    fs::path up = existing.parent_path();
    if (up == existing || up.empty()) {
      if (err) *err = e;
      return std::nullopt;
    }
    rest.push_back(existing.filename());
    existing = up;
  }
}

} // namespace pernoka
