// The checks every command of the file-system facility shares: the absolute path the page names,
// refused when it leaves the granted folders; descriptors opened and then checked where they
// really are; reads of regular files only, never blocking on a pipe or a device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "checked_folder.h"
#include "fd.h"
#include "lib/dispatcher.h"
#include "lib/host.h"
#include "lib/request.h"
#include "lib/utf8.h"

namespace pernoka {

// The size from which a read no longer answers a file whole (1 GiB: the answer is held once by the
// host and once by WebKit); media go through the asset scheme's ranges.
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t{1} << 30;

namespace fs_access {

// A failure of one operation, already in the facility's wording.
struct Failure {
  std::string text;
};

[[noreturn]] void fail_os(const std::string &path, int code);
[[noreturn]] void fail_outside(const std::string &path);

// One path argument: as the page sent it, and its lexical form (absolute, no "." or empty parts;
// ".." and NUL refused, since they would make the text name another place than it reads). A text
// as long as the system's path limit is refused before any other work.
struct Target {
  std::string text;
  std::filesystem::path path;
  std::filesystem::path parent() const { return path.parent_path(); }
  std::string name() const { return path.filename().string(); }
};
Target target_of_text(std::string text);
Target target_of(const Request &r, const char *key);

// What an operation does at its place: reads admit the import's source folder as well as the
// granted roots; everything that changes the disk admits the granted roots only.
enum class Use { Read, Change };

// The place the path names (links of its existing part resolved) must be granted for the use.
void check_place(const Host &host, const Target &t, const std::filesystem::path &place, Use use);
// For operations that change the entry itself (not what a link at the end points to).
void check_entry(const Host &host, const Target &t);
// For reads that follow links to the end.
void check_followed(const Host &host, const Target &t);
PlaceCheck granted_place(const Host &host, const Target &t);

// Opens the path itself (following links) for reading and checks where the descriptor really is.
Fd open_checked(const Host &host, const Target &t, int flags);
// The entry's folder, opened and checked for a change: the entry's real place must be granted.
Fd open_parent(const Host &host, const Target &t);

// A granted regular file opened for reading (a pipe or device is opened without blocking and
// refused), with its size; refused from `limit` bytes on.
struct OpenedFile {
  Fd fd;
  std::uint64_t size = 0;
};
OpenedFile open_regular_file(const Host &host, const Target &t, std::uint64_t limit = kMaxReadBytes);
// Reads the opened file into dst, at most n bytes (its size when it was opened: a file that grows
// meanwhile is read to that size, one that shrinks to where it ends); answers the count read.
std::size_t read_into(const Target &t, OpenedFile &file, std::uint8_t *dst, std::size_t n);
// The whole opened file in one buffer of its size.
Bytes read_opened(const Target &t, OpenedFile &file);

std::int64_t time_ms(const struct statx_timestamp &t);

// A body whose Failure becomes its error answer.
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

} // namespace fs_access
} // namespace pernoka
