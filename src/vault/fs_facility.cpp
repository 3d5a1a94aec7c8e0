#include "fs_facility.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "checked_folder.h"
#include "lib/args.h"
#include "lib/os_error.h"
#include "lib/utf8.h"
#include "vault_root.h"

namespace pernoka {
namespace fs = std::filesystem;

std::string outside_grants_text(const std::string &path) { return path + ": путь вне открытых каталогов"; }

namespace {

// A failure of one operation, already in the facility's wording.
struct Failure {
  std::string text;
};

[[noreturn]] void fail_os(const std::string &path, int code) { throw Failure{path_error(path, code)}; }
[[noreturn]] void fail_outside(const std::string &path) { throw Failure{outside_grants_text(path)}; }

// One path argument: as the page sent it, and its lexical form (absolute, no "." or empty parts;
// ".." and NUL refused, since they would make the text name another place than it reads).
struct Target {
  std::string text;
  fs::path path;
  fs::path parent() const { return path.parent_path(); }
  std::string name() const { return path.filename().string(); }
};

Target target_of(const Request &r, const char *key) {
  Target t{arg_text(r, key), {}};
  if (t.text.empty() || t.text.front() != '/' || t.text.find('\0') != std::string::npos) fail_outside(t.text);
  fs::path clean = "/";
  for (const auto &part : fs::path(t.text)) {
    if (part.empty() || part == "." || part == "/") continue;
    if (part == "..") fail_outside(t.text);
    clean /= part;
  }
  t.path = clean;
  return t;
}

// The place the path names (links of its existing part resolved) must be granted.
void check_place(const Host &host, const Target &t, const fs::path &place) {
  if (!host.vault.grants(place)) fail_outside(t.text);
}

// For operations on the entry itself (not on what a link at the end points to): the place is the
// real parent joined with the name.
void check_entry(const Host &host, const Target &t) {
  if (t.path == "/") fail_outside(t.text);
  int err = 0;
  auto parent = resolve_existing_prefix(t.parent(), &err);
  if (!parent) fail_os(t.text, err);
  check_place(host, t, *parent / t.name());
}

// For operations that follow links to the end.
void check_followed(const Host &host, const Target &t) {
  int err = 0;
  auto place = resolve_existing_prefix(t.path, &err);
  if (!place) fail_os(t.text, err);
  check_place(host, t, *place);
}

PlaceCheck granted_place(const Host &host, const Target &t) {
  return [&host, &t](const fs::path &real) -> std::optional<IoError> {
    if (host.vault.grants(real)) return std::nullopt;
    return IoError{EACCES, outside_grants_text(t.text)};
  };
}

// Opens the path itself (following links) and checks where the descriptor really is.
Fd open_checked(const Host &host, const Target &t, int flags) {
  Fd fd(::open(t.path.c_str(), flags | O_CLOEXEC));
  if (!fd) fail_os(t.text, errno);
  int err = 0;
  auto real = fd_real_path(fd.get(), &err);
  if (!real) fail_os(t.text, err);
  check_place(host, t, *real);
  return fd;
}

// The entry's folder, opened and checked: the entry's real place must be granted.
Fd open_parent(const Host &host, const Target &t) {
  check_entry(host, t);
  Fd dir(::open(t.parent().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) fail_os(t.text, errno);
  int err = 0;
  auto real = fd_real_path(dir.get(), &err);
  if (!real) fail_os(t.text, err);
  check_place(host, t, *real / t.name());
  return dir;
}

// Removes the entry of dir and, when it is a folder, everything below it; links are removed
// themselves, never followed.
int remove_tree(int dir, const std::string &name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.c_str(), 0) == 0 ? 0 : errno;
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR *listing = ::fdopendir(fd);
  if (!listing) {
    int e = errno;
    ::close(fd);
    return e;
  }
  std::vector<std::string> names;
  errno = 0;
  while (dirent *entry = ::readdir(listing)) {
    std::string n = entry->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
  }
  int listed = errno;
  int failed = listed;
  for (const auto &n : names) {
    if (failed) break;
    failed = remove_tree(::dirfd(listing), n);
  }
  ::closedir(listing);
  if (failed) return failed;
  return ::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

Json time_ms(const statx_timestamp &t) {
  return Json(static_cast<std::int64_t>(t.tv_sec) * 1000 + static_cast<std::int64_t>(t.tv_nsec / 1000000));
}

template <class F>
CommandBody body(F work) {
  return [work](const Request &r, Host &host) -> Answer {
    try {
      return work(r, host);
    } catch (const Failure &f) {
      return Answer::fail(lossy_utf8(f.text));
    }
  };
}

Answer fs_exists(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  check_followed(host, t);
  struct stat st {};
  if (::stat(t.path.c_str(), &st) == 0) return Answer::of(true);
  if (errno == ENOENT || errno == ENOTDIR) return Answer::of(false);
  fail_os(t.text, errno);
}

Answer fs_mkdir(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  bool recursive = arg_optional_bool(r, "recursive").value_or(false);
  if (recursive) {
    check_entry(host, t);
    struct stat st {};
    if (::stat(t.path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return Answer::null();
      fail_os(t.text, EEXIST);
    }
    Fd made;
    if (auto e = open_folder(t.path, true, granted_place(host, t), made)) {
      throw Failure{e->text == outside_grants_text(t.text) ? e->text : t.text + ": " + e->text};
    }
    return Answer::null();
  }
  Fd dir = open_parent(host, t);
  if (::mkdirat(dir.get(), t.name().c_str(), 0777) != 0) fail_os(t.text, errno);
  return Answer::null();
}

Answer fs_read_dir(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  check_followed(host, t);
  Fd fd = open_checked(host, t, O_RDONLY | O_DIRECTORY);
  DIR *listing = ::fdopendir(fd.get());
  if (!listing) fail_os(t.text, errno);
  fd.release();
  std::vector<std::pair<std::string, Json>> entries;
  errno = 0;
  while (dirent *entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
      }
    }
    std::string shown = lossy_utf8(name);
    entries.emplace_back(shown, Json{{"name", shown},
                                     {"isDirectory", type == DT_DIR},
                                     {"isFile", type == DT_REG},
                                     {"isSymlink", type == DT_LNK}});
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
  check_followed(host, t);
  Fd fd = open_checked(host, t, O_RDONLY);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) fail_os(t.text, errno);
  Bytes out;
  if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_os(t.text, errno);
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return Answer::raw_bytes(std::move(out));
}

Answer fs_remove(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  bool recursive = arg_optional_bool(r, "recursive").value_or(false);
  Fd dir = open_parent(host, t);
  const std::string name = t.name();
  struct stat st {};
  if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail_os(t.text, errno);
  int failed = 0;
  if (!S_ISDIR(st.st_mode)) failed = ::unlinkat(dir.get(), name.c_str(), 0) == 0 ? 0 : errno;
  else if (recursive) failed = remove_tree(dir.get(), name);
  else failed = ::unlinkat(dir.get(), name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
  if (failed) fail_os(t.text, failed);
  return Answer::null();
}

Answer fs_rename(const Request &r, Host &host) {
  Target from = target_of(r, "oldPath");
  Target to = target_of(r, "newPath");
  Fd from_dir = open_parent(host, from);
  Fd to_dir = open_parent(host, to);
  if (::renameat(from_dir.get(), from.name().c_str(), to_dir.get(), to.name().c_str()) != 0) {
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
  Fd fd = open_checked(host, t, O_PATH);
  struct statx sx {};
  if (::statx(fd.get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) fail_os(t.text, errno);
  auto has = [&](unsigned mask) { return (sx.stx_mask & mask) != 0; };
  return Answer::of(Json{
      {"isFile", S_ISREG(sx.stx_mode)},
      {"isDirectory", S_ISDIR(sx.stx_mode)},
      {"isSymlink", S_ISLNK(sx.stx_mode)},
      {"size", sx.stx_size},
      {"mtime", has(STATX_MTIME) ? time_ms(sx.stx_mtime) : Json(nullptr)},
      {"atime", has(STATX_ATIME) ? time_ms(sx.stx_atime) : Json(nullptr)},
      {"birthtime", has(STATX_BTIME) ? time_ms(sx.stx_btime) : Json(nullptr)},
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
}

} // namespace pernoka
