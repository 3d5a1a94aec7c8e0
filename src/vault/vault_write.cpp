/*
 * Writes a file below a root by walking from the root's open folder one segment at a time, then
 * handing the last descriptor and the bare file name to the atomic writer. check_held_root comes
 * before the walk and yields the root's real place, against which the opened folders are tested.
 * Errors travel as an optional IoError, where empty means success.
 */
#include "vault_write.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#include "checked_folder.h"
#include "fs_access.h"
#include "lib/atomic_file.h"

namespace pernoka {
namespace fs = std::filesystem;

IoError swapped_root_error(const fs::path &root) {
  return IoError{EACCES, "каталог vault'а подменён: " + root.string()};
}

std::optional<IoError> check_held_root(const HeldRoot &root, fs::path &inside) {
  // The root path must still be the folder that was opened: a vault folder swapped for a link to
  // another one (or for another folder) is refused, not written.
  const int held = root.folder->get();
  struct stat opened {}, named {};
  if (::fstat(held, &opened) != 0) return system_io_error(errno);
  // stat follows links, so a root path that has become a link to another folder yields that
  // folder's device and inode; a path that is gone fails with its errno.
  if (::stat(root.path.c_str(), &named) != 0) return system_io_error(errno);
  if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return swapped_root_error(root.path);
  int err = 0;
  auto real = fd_real_path(held, &err);
  if (!real) return system_io_error(err);
  inside = std::move(*real);
  return std::nullopt;
}

std::optional<IoError> check_folder_inside(const HeldRoot &root, int folder) {
  fs::path inside;
  if (auto e = check_held_root(root, inside)) return e;
  int err = 0;
  auto real = fd_real_path(folder, &err);
  if (!real) return system_io_error(err);
  if (!is_within(*real, inside)) return outside_vault_error(*real, inside);
  return std::nullopt;
}

std::optional<IoError> open_target_folder(const HeldRoot &root, const fs::path &target, Fd &folder, std::string &name,
                                          const WriteSeams *seams) {
  const fs::path parent = target.parent_path();
  name = target.filename().string();
  if (parent.empty() || name.empty() || parent == target) return IoError{EINVAL, "у пути нет каталога"};
  // For root /v, target /v/a/n.md gives "a"; /v/n.md gives ".", which the loop skips; /x/n.md
  // gives "../x" and is refused here.
  const fs::path below = parent.lexically_relative(root.path);
  if (below.empty() || *below.begin() == "..") return IoError{EINVAL, "у пути нет каталога"};

  std::filesystem::path inside;
  if (auto e = check_held_root(root, inside)) return e;
  const int held = root.folder->get();
  if (seams && seams->after_check) seams->after_check();

  PlaceCheck check = [&inside](const fs::path &real) -> std::optional<IoError> {
    if (is_within(real, inside)) return std::nullopt;
    return outside_vault_error(real, inside);
  };
  Fd dir;
  // Opens the root again as "." so that dir is a descriptor of its own, which the loop can replace
  // without touching the held one.
  if (auto e = open_checked_folder(held, ".", check, dir)) return e;
  for (const fs::path &segment : below) {
    if (segment == ".") continue;
    Fd next;
    auto e = open_checked_folder(dir.get(), segment.c_str(), check, next);
    if (e && e->code == ENOENT) {
      // Another writer may create the same folder at the same moment.
      if (::mkdirat(dir.get(), segment.c_str(), 0777) != 0 && errno != EEXIST) return system_io_error(errno);
      // A folder just created goes through the same open and check as one that existed, so
      // whatever another writer put there is tested too.
      e = open_checked_folder(dir.get(), segment.c_str(), check, next);
    }
    if (e) return e;
    dir = std::move(next);
  }
  if (seams && seams->after_folder_open) seams->after_folder_open();
  // Set only on success, unlike name, which is filled before the checks.
  folder = std::move(dir);
  return std::nullopt;
}

std::optional<IoError> write_file_atomically(const HeldRoot &root, const fs::path &target,
                                             std::span<const std::uint8_t> bytes, const WriteSeams *seams,
                                             std::optional<WrittenFile> *written, bool replace) {
  Fd dir;
  std::string name;
  if (auto e = open_target_folder(root, target, dir, name, seams)) return e;
  // The full path is not resolved again from here: the descriptor and the name locate the file,
  // wherever the path leads by now.
  if (std::error_code ec = write_atomically_at(dir.get(), name, bytes.data(), bytes.size(), std::nullopt, replace)) {
    return system_io_error(ec.value());
  }
  if (written) {
    // Read from the folder the file was renamed into, as a stat of it would report it.
    struct statx sx {};
    // The file is already in place, so a failure here leaves written as it was and the write still
    // counts as done.
    if (::statx(dir.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_MTIME, &sx) == 0 && S_ISREG(sx.stx_mode)) {
      WrittenFile file;
      file.size = sx.stx_size;
      // A file system may not supply the time; the mask tells whether the field was filled.
      if (sx.stx_mask & STATX_MTIME) file.mtime_ms = fs_access::time_ms(sx.stx_mtime);
      *written = file;
    }
  }
  return std::nullopt;
}

// With root /l a link to /v, target /l/a/n.md becomes /v/a/n.md before the walk, since the walk
// compares it with the canonical root path.
std::optional<IoError> write_file_atomically(const fs::path &target, const fs::path &root, std::span<const std::uint8_t> bytes,
                                             const WriteSeams *seams) {
  int err = 0;
  auto canonical = canonical_path(root, &err);
  if (!canonical) return system_io_error(err);
  HeldRoot held;
  if (int e = open_held_root(*canonical, held)) return system_io_error(e);
  // The target was joined onto the root as given; below the held root it is the same place.
  return write_file_atomically(held, *canonical / target.lexically_relative(root), bytes, seams);
}

} // namespace pernoka
