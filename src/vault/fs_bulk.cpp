#include "fs_bulk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs_access.h"
#include "lib/args.h"
#include "lib/os_error.h"
#include "lib/utf8.h"

namespace pernoka {
namespace {
using namespace fs_access;

// The names of an open folder (without "." and ".."), sorted bytewise, into `names`; answers 0, or
// the failure's errno. The descriptor stays open.
int list_names(int dir, std::vector<std::string> &names) {
  int copy = ::dup(dir);
  if (copy < 0) return errno;
  DIR *listing = ::fdopendir(copy);
  if (!listing) {
    int e = errno;
    ::close(copy);
    return e;
  }
  errno = 0;
  while (dirent *entry = ::readdir(listing)) {
    std::string n = entry->d_name;
    if (n != "." && n != "..") names.push_back(std::move(n));
    errno = 0;
  }
  int listed = errno;
  ::closedir(listing);
  if (listed) return listed;
  std::sort(names.begin(), names.end());
  return 0;
}

std::vector<std::string> names_of(int dir, const std::string &shown_path) {
  std::vector<std::string> names;
  if (int e = list_names(dir, names)) fail_os(shown_path, e);
  return names;
}

bool vanished(int e) { return e == ENOENT || e == ENOTDIR || e == ELOOP; }

using BeforeEntry = std::function<void(const std::string &)>;

// One folder being listed: its descriptor, its sorted names and how far the walk got in them; its
// path relative to the folder asked for ("" for that folder itself, else ending in "/") and its
// absolute text for failures.
struct Level {
  Fd dir;
  std::vector<std::string> names;
  std::size_t next = 0;
  std::string prefix, shown;
};

// An entry as read_tree answers it.
Json entry_json(const std::string &path, const struct statx &sx) {
  return Json{{"path", path},
              {"isFile", S_ISREG(sx.stx_mode)},
              {"isDirectory", S_ISDIR(sx.stx_mode)},
              {"isSymlink", S_ISLNK(sx.stx_mode)},
              {"size", sx.stx_size},
              {"mtime", (sx.stx_mask & STATX_MTIME) ? Json(time_ms(sx.stx_mtime)) : Json(nullptr)}};
}

// Lists the folder open at `dir` into `out`, depth first, with an explicit stack of the open
// folders (a deep tree costs memory, never the thread's stack). Subfolders are opened relative
// to their parent and never through a link. A name that is not UTF-8 is left out with its subtree
// and a log line: as text it would read like another name (each bad byte as U+FFFD), and two
// files would be answered under one path.
void list_tree(int dir, const std::string &shown, const BeforeEntry &before, Unreadable unreadable, Json &out) {
  const auto count_one_more = [&] {
    if (out.size() >= kTreeMaxEntries) {
      throw Failure{shown + ": в каталоге больше " + std::to_string(kTreeMaxEntries) +
                    " файлов и папок, столько за один раз не читается"};
    }
  };
  // An entry below the top that cannot be read: the whole answer fails, or the entry is listed
  // with the failure's text (and nothing below it).
  const auto left_unread = [&](Json entry, const std::string &entry_shown, int code) {
    if (unreadable == Unreadable::Refuse) fail_os(entry_shown, code);
    count_one_more();
    entry["unreadable"] = lossy_utf8(path_error(entry_shown, code));
    out.push_back(std::move(entry));
  };
  std::vector<Level> stack;
  {
    Level top;
    top.dir = Fd(::dup(dir));
    if (!top.dir) fail_os(shown, errno);
    top.names = names_of(top.dir.get(), shown);
    top.shown = shown;
    stack.push_back(std::move(top));
  }
  while (!stack.empty()) {
    Level &level = stack.back();
    if (level.next == level.names.size()) {
      stack.pop_back();
      continue;
    }
    const std::string &name = level.names[level.next++];
    const std::string entry_shown = level.shown + "/" + name;
    if (!is_valid_utf8(name)) {
      std::fprintf(stderr, "pernoka: read_tree leaves out %s: the name is not UTF-8\n", lossy_utf8(entry_shown).c_str());
      continue;
    }
    if (before) before(level.prefix + name);
    const std::string path = level.prefix + name;
    struct statx sx {};
    if (::statx(level.dir.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) != 0) {
      const int e = errno;
      if (vanished(e)) continue;
      // Its kind is not known: neither a file nor a folder.
      sx = {};
      left_unread(entry_json(path, sx), entry_shown, e);
      continue;
    }
    const bool folder = S_ISDIR(sx.stx_mode);
    if (!folder) {
      count_one_more();
      out.push_back(entry_json(path, sx));
      continue;
    }
    if (stack.size() > kTreeMaxDepth) {
      throw Failure{shown + ": каталоги вложены глубже " + std::to_string(kTreeMaxDepth) + " уровней: " + entry_shown};
    }
    Level next;
    next.dir = Fd(::openat(level.dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.dir) {
      const int e = errno;
      if (vanished(e)) continue;
      left_unread(entry_json(path, sx), entry_shown, e);
      continue;
    }
    if (int e = list_names(next.dir.get(), next.names)) {
      left_unread(entry_json(path, sx), entry_shown, e);
      continue;
    }
    count_one_more();
    out.push_back(entry_json(path, sx));
    next.prefix = path + "/";
    next.shown = entry_shown;
    stack.push_back(std::move(next)); // `level` is not used past this point
  }
}

} // namespace

Json list_folder_tree(int dir, const std::string &shown, const std::function<void(const std::string &)> &before_entry,
                      Unreadable unreadable) {
  Json out = Json::array();
  list_tree(dir, shown, before_entry, unreadable, out);
  return out;
}

namespace {

Answer fs_read_tree(const Request &r, Host &host) {
  Target t = target_of(r, "path");
  check_followed(host, t);
  const bool list_unreadable = arg_optional_bool(r, "listUnreadable").value_or(false);
  Fd root = open_checked(host, t, O_RDONLY | O_DIRECTORY);
  return Answer::of(list_folder_tree(root.get(), t.path == "/" ? "" : t.path.string(), nullptr,
                                     list_unreadable ? Unreadable::List : Unreadable::Refuse));
}

// The paths argument: a sequence of texts.
std::vector<std::string> paths_arg(const Request &r) {
  const Json &v = arg_value(r, "paths");
  auto refuse = [&] {
    throw ArgumentError("invalid args `paths` for command `" + r.command + "`: expected a sequence of strings");
  };
  if (!v.is_array()) refuse();
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const Json &p : v) {
    if (!p.is_string()) refuse();
    out.push_back(p.get<std::string>());
  }
  return out;
}

std::uint64_t cap_arg(const Request &r) {
  if (!r.args.is_object() || !r.args.contains("maxBytes") || r.args["maxBytes"].is_null()) return kBatchDefaultBytes;
  double wanted = arg_number(r, "maxBytes");
  if (!(wanted > 0)) return 0;
  if (wanted >= static_cast<double>(kBatchMaxBytes)) return kBatchMaxBytes;
  return static_cast<std::uint64_t>(wanted);
}

constexpr std::size_t kEntryHead = 5;

void put_head(Bytes &out, std::size_t at, std::uint8_t status, std::uint32_t length) {
  out[at] = status;
  for (int i = 0; i < 4; ++i) out[at + 1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
}

// Reads each path straight into the tail of the one answer buffer.
Answer fs_read_files(const Request &r, Host &host) {
  const std::vector<std::string> paths = paths_arg(r);
  const std::uint64_t cap = cap_arg(r);
  Bytes out;
  out.reserve(static_cast<std::size_t>(cap));
  for (const std::string &text : paths) {
    const bool first = out.empty();
    std::string error;
    try {
      Target t = target_of_text(text);
      OpenedFile file = open_regular_file(host, t);
      const std::uint64_t needed = kEntryHead + file.size;
      if (!first && out.size() + needed > cap) break;
      if (out.capacity() < out.size() + needed) out.reserve(static_cast<std::size_t>(out.size() + needed));
      const std::size_t at = out.size();
      out.resize(static_cast<std::size_t>(at + needed));
      std::size_t got = 0;
      try {
        got = read_into(t, file, out.data() + at + kEntryHead, static_cast<std::size_t>(file.size));
      } catch (const Failure &) {
        out.resize(at);
        throw;
      }
      out.resize(at + kEntryHead + got);
      put_head(out, at, 0, static_cast<std::uint32_t>(got));
      continue;
    } catch (const Failure &f) {
      error = lossy_utf8(f.text);
    }
    if (!first && out.size() + kEntryHead + error.size() > cap) break;
    const std::size_t at = out.size();
    out.resize(at + kEntryHead);
    out.insert(out.end(), error.begin(), error.end());
    put_head(out, at, 1, static_cast<std::uint32_t>(error.size()));
  }
  return Answer::raw_bytes(std::move(out));
}

} // namespace

void install_fs_bulk_reads(Facilities &f) {
  f.add("plugin:fs|read_tree", RunMode::Task, body(fs_read_tree));
  f.add("plugin:fs|read_files", RunMode::Task, body(fs_read_files));
}

} // namespace pernoka
