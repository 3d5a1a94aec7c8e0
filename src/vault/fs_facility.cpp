/*
 * Answers the page's single-path file commands, each turning its argument into a Target and
 * checking it before touching the disk. Commands that look at what a path leads to follow links
 * and check the place reached, while those that change an entry mostly open its parent folder and
 * work by name from that descriptor. System errors are thrown as Failure, which the body wrapper
 * turns into the error answer. Installing these commands also installs the bulk reads.
 */
#include "fs_facility.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs_access.h"
#include "fs_bulk.h"
#include "lib/args.h"
#include "lib/utf8.h"
#include "vault_root.h"

namespace pernoka {
namespace fs = std::filesystem;

namespace {
using namespace fs_access;

// Removes the entry of dir and, when it is a folder, everything below it; links are removed
// themselves, never followed.
int remove_tree(int dir, const std::string &name) {
  struct stat st {};
  // Answers 0 or the errno of the first failure. Removal stops there, and what was already removed
  // stays removed.
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
  // If the folder is swapped for a link after the look above, O_NOFOLLOW makes this open fail
  // instead of walking into the link's target.
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR *listing = ::fdopendir(fd);
  if (!listing) {
    // A failed fdopendir leaves the descriptor with this function; after success closedir closes
    // it.
    int e = errno;
    ::close(fd);
    return e;
  }
  // Names are collected before anything is removed, since changing a folder while readdir walks it
  // may affect which entries it returns.
  std::vector<std::string> names;
  // readdir answers null both at the end and on failure; only errno tells them apart.
  errno = 0;
  while (dirent *entry = ::readdir(listing)) {
    std::string n = entry->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  int listed = errno;
  int failed = listed;
  for (const auto &n : names) {
    if (failed) break;
    // The listing stays open because its descriptor is the base for the names below, so each level
    // of nesting holds one descriptor.
    failed = remove_tree(::dirfd(listing), n);
  }
  ::closedir(listing);
  if (failed) return failed;
  // An entry created after the names were read makes this fail with ENOTEMPTY rather than vanish
  // unseen.
  return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

Answer fs_exists(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  check_followed(host, t);
  struct stat st {};
  if (::stat(t.path.c_str(), &st) == 0) return Answer::of(true);
  // ENOTDIR means a part before the last is no folder, as in "/a/note.md/x", so nothing can exist
  // there. Other errors, such as a denied search, leave the question open and fail.
  if (errno == ENOENT || errno == ENOTDIR) return Answer::of(false);
  fail_os(t.text, errno);
}

Answer fs_mkdir(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  bool recursive = arg_optional_bool(r, "recursive").value_or(false);
  if (recursive) {
    check_entry(host, t);
    struct stat st {};
    // With recursive set, a folder already there counts as success, also when reached through a
    // link; anything else there is EEXIST.
    if (::stat(t.path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return Answer::null();
      fail_os(t.text, EEXIST);
    }
    Fd made;
    if (auto e = open_folder(t.path, true, granted_place(host, t), made)) {
      // The refusal made by granted_place already starts with the path, so only other texts get it
      // put in front.
      throw Failure{e->text == outside_grants_text(t.text) ? e->text : t.text + ": " + e->text};
    }
    return Answer::null();
  }
  Fd dir = open_parent(host, t);
  // Without recursive, an existing entry is an error, even a folder. The process umask still
  // narrows the 0777 mode.
  if (::mkdirat(dir.get(), t.name().c_str(), 0777) != 0) fail_os(t.text, errno);
  return Answer::null();
}

Answer fs_read_dir(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  check_followed(host, t);
  Fd fd = open_checked(host, t, O_RDONLY | O_DIRECTORY);
  DIR *listing = ::fdopendir(fd.get());
  if (!listing) fail_os(t.text, errno);
  // The listing owns the descriptor from here and closedir closes it. Releasing earlier would leak
  // it when fdopendir fails; not releasing would close it twice.
  fd.release();
  std::vector<std::pair<std::string, Json>> entries;
  errno = 0;
  while (dirent *entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // As text a name that is not UTF-8 would read like another one: left out, as read_tree does.
    if (!is_valid_utf8(name)) {
      std::fprintf(stderr, "pernoka: read_dir leaves out %s/%s: the name is not UTF-8\n", lossy_utf8(t.text).c_str(),
                   lossy_utf8(name).c_str());
      errno = 0;
      continue;
    }
    unsigned char type = entry->d_type;
    // Some file systems do not report the kind in the listing, so it is looked up without
    // following links. If that fails too, the entry is still listed, with all three flags false.
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
      }
    }
    entries.emplace_back(name, Json{{"name", name},
                                     {"isDirectory", type == DT_DIR},
                                     {"isFile", type == DT_REG},
                                     {"isSymlink", type == DT_LNK}});
    // Work on this entry may have left errno set, which would make a normal end look like a failed
    // listing.
    errno = 0;
  }
  int listed = errno;
  ::closedir(listing);
  if (listed) fail_os(t.text, listed);
  std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  Json out = Json::array();
  for (auto &[name, entry] : entries) out.push_back(std::move(entry));
  return Answer::of(std::move(out));
}

Answer fs_read_file(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  OpenedFile file = open_regular_file(host, t);
  return Answer::raw_bytes(read_opened(t, file));
}

// A granted root itself is never removed or renamed (nor replaced by a rename): its grant would
// then name whatever comes to stand there, and a recursive remove would take the whole vault.
void refuse_held_root(const Host &host, int dir, const Target &t) {
  struct stat st {};
  // A failed lookup passes quietly, because the new name of a rename usually does not exist yet.
  if (::fstatat(dir, t.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && host.vault.is_held_root(st)) {
    throw Failure{t.text + ": открытый каталог нельзя удалить или переименовать"};
  }
}

Answer fs_remove(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  bool recursive = arg_optional_bool(r, "recursive").value_or(false);
  Fd dir = open_parent(host, t);
  const std::string name = t.name();
  struct stat st {};
  // Looked up before the root check, which ignores a missing entry, so that absence is reported
  // with its own errno.
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail_os(t.text, errno);
  refuse_held_root(host, dir.get(), t);
  int failed = 0;
  // unlinkat without flags removes a link itself. A folder without recursive goes only if it is
  // empty.
  if (!S_ISDIR(st.st_mode)) failed = ::unlinkat(dir.get(), name.c_str(), 0) == 0 ? 0 : errno;
  else if (recursive) failed = remove_tree(dir.get(), name);
  else failed = ::unlinkat(dir.get(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
  if (failed) fail_os(t.text, failed);
  return Answer::null();
}

Answer fs_rename(const Request &r, Host &host) {
  Target from = target_of(r, "oldPath");
  Target to = target_of(r, "newPath");
  // Both parents are opened and checked before anything moves, and renameat works from these
  // descriptors instead of resolving the full paths again.
  Fd from_dir = open_parent(host, from);
  Fd to_dir = open_parent(host, to);
  refuse_held_root(host, from_dir.get(), from);
  refuse_held_root(host, to_dir.get(), to);
  if (::renameat(from_dir.get(), from.name().c_str(), to_dir.get(), to.name().c_str()) != 0) {
    // Kept because the lookup below may overwrite errno.
    int e = errno;
    // A missing source names the source; anything else is the move as a whole.
    struct stat st {};
    bool source_there = ::fstatat(from_dir.get(), from.name().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    fail_os(source_there ? to.text : from.text, e);
  }
  return Answer::null();
}

Answer fs_stat(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  check_followed(host, t);
  // O_PATH needs no read permission on the file and does not wait on a pipe. The open follows
  // links, so the answer describes the target.
  Fd fd = open_checked(host, t, O_PATH);
  struct statx sx {};
  if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) fail_os(t.text, errno);
  // statx marks in stx_mask the fields it filled; a time the file system does not supply is
  // answered as null, not as zero.
  auto has = [&](unsigned mask) { return (sx.stx_mask & mask) != 0; };
  return Answer::of(Json{
      {"isFile", S_ISREG(sx.stx_mode)},
      {"isDirectory", S_ISDIR(sx.stx_mode)},
      {"isSymlink", S_ISLNK(sx.stx_mode)},
      {"size", sx.stx_size},
      {"mtime", has(STATX_MTIME) ? Json(time_ms(sx.stx_mtime)) : Json(nullptr)},
      {"atime", has(STATX_ATIME) ? Json(time_ms(sx.stx_atime)) : Json(nullptr)},
      {"birthtime", has(STATX_BTIME) ? Json(time_ms(sx.stx_btime)) : Json(nullptr)},
  });
}

} // namespace

void install_fs_facility(Facilities &f) {
  using M = RunMode;
  f.add("plugin:fs|exists", M::Task, body(fs_exists));
  f.add("plugin:fs|mkdir", M::Task, body(fs_mkdir));
  f.add("plugin:fs|read_dir", M::Task, body(fs_read_dir));
  f.add("plugin:fs|read_file", M::Task, body(fs_read_file));
  f.add("plugin:fs|remove", M::Task, body(fs_remove));
  f.add("plugin:fs|rename", M::Task, body(fs_rename));
  f.add("plugin:fs|stat", M::Task, body(fs_stat));
  install_fs_bulk_reads(f);
}

} // namespace pernoka
