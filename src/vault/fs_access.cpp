/*
 * Turns a path argument into a clean absolute path, proves that its real place is granted, and
 * hands out open descriptors. The place is checked from the path before an open and from the
 * descriptor after it, because a folder or link can be swapped between the two. Every refusal is
 * thrown as a Failure, so callers have no codes to test. Regular files then go through a size
 * check and a read loop bounded by the caller's buffer.
 */
#include "fs_access.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "fs_facility.h"
#include "lib/args.h"
#include "lib/os_error.h"
#include "vault_root.h"

namespace pernoka {
namespace fs = std::filesystem;

std::string outside_grants_text(const std::string &path) { return path + ": путь вне открытых каталогов"; }

namespace fs_access {

void fail_os(const std::string &path, int code) { throw Failure{path_error(path, code)}; }
void fail_outside(const std::string &path) { throw Failure{outside_grants_text(path)}; }

Target target_of_text(std::string text) {
  Target t{std::move(text), {}};
  if (t.text.size() >= kSystemPathLimit) fail_os(t.text, ENAMETOOLONG);
  if (t.text.empty() || t.text.front() != '/' || t.text.find('\0') != std::string::npos) fail_outside(t.text);
  // One pass over the text: the clean form is built as a string and made a path once.
  std::string clean;
  clean.reserve(t.text.size());
  std::size_t start = 0;
  // The bound is inclusive so that the text after the last slash is also a part, even an empty
  // one. "/a//./b/" splits into "", "a", "", ".", "b", "" and comes out as "/a/b".
  while (start <= t.text.size()) {
    std::size_t slash = t.text.find('/', start);
    if (slash == std::string::npos) slash = t.text.size();
    std::string_view part(t.text.data() + start, slash - start);
    if (part == "..") fail_outside(t.text);
    if (!part.empty() && part != ".") {
      clean += '/';
      clean += part;
    }
    start = slash + 1;
  }
  // Texts such as "/" or "/./" leave no parts, which means the root itself.
  t.path = clean.empty() ? fs::path("/") : fs::path(std::move(clean));
  return t;
}

Target target_of(const Request &r, const char *key) { return target_of_text(arg_text(r, key)); }

void check_place(const Host &host, const Target &t, const fs::path &place, Use use) {
  if (!(use == Use::Read ? host.vault.reads(place) : host.vault.grants(place))) fail_outside(t.text);
}

void check_entry(const Host &host, const Target &t) {
  if (t.path == "/") fail_outside(t.text);
  int err = 0;
  // Only the parent is resolved: a link as the last name stays the entry to change, wherever it
  // points.
  auto parent = resolve_existing_prefix(t.parent(), &err);
  if (!parent) fail_os(t.text, err);
  check_place(host, t, *parent / t.name(), Use::Change);
}

void check_followed(const Host &host, const Target &t) {
  int err = 0;
  auto place = resolve_existing_prefix(t.path, &err);
  if (!place) fail_os(t.text, err);
  check_place(host, t, *place, Use::Read);
}

PlaceCheck granted_place(const Host &host, const Target &t) {
  // The returned check holds references to host and t, so it must not outlive either.
  return [&host, &t](const fs::path &real) -> std::optional<IoError> {
    if (host.vault.grants(real)) return std::nullopt;
    return IoError{EACCES, outside_grants_text(t.text)};
  };
}

Fd open_checked(const Host &host, const Target &t, int flags) {
  Fd fd(::open(t.path.c_str(), flags | O_CLOEXEC));
  if (!fd) fail_os(t.text, errno);
  int err = 0;
  auto real = fd_real_path(fd.get(), &err);
  if (!real) fail_os(t.text, err);
  check_place(host, t, *real, Use::Read);
  return fd;
}

Fd open_parent(const Host &host, const Target &t) {
  // This first check keeps a folder outside the grants from being opened at all; the one below
  // judges the folder actually opened. Callers then act relative to the returned descriptor, which
  // stays on that folder even if its path is renamed.
  check_entry(host, t);
  Fd dir(::open(t.parent().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) fail_os(t.text, errno);
  int err = 0;
  auto real = fd_real_path(dir.get(), &err);
  if (!real) fail_os(t.text, err);
  check_place(host, t, *real / t.name(), Use::Change);
  return dir;
}

OpenedFile open_regular_file(const Host &host, const Target &t, std::uint64_t limit) {
  check_followed(host, t);
  // Without blocking: opening a pipe for reading would wait for a writer.
  OpenedFile file{open_checked(host, t, O_RDONLY | O_NONBLOCK), 0};
  struct stat st {};
  if (::fstat(file.fd.get(), &st) != 0) fail_os(t.text, errno);
  if (S_ISDIR(st.st_mode)) fail_os(t.text, EISDIR);
  if (!S_ISREG(st.st_mode)) throw Failure{t.text + ": не обычный файл"};
  file.size = static_cast<std::uint64_t>(st.st_size);
  if (file.size >= limit) throw Failure{t.text + ": файл в 1 ГиБ и больше не читается целиком"};
  // Non-blocking mode was needed only for the open, so the reads that follow get the ordinary mode
  // back.
  int flags = ::fcntl(file.fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

std::size_t read_into(const Target &t, OpenedFile &file, std::uint8_t *dst, std::size_t n) {
  std::size_t filled = 0;
  while (filled < n) {
    // One read may return fewer bytes than asked, so the loop continues until n bytes or the end
    // of the file.
    ssize_t got = ::read(file.fd.get(), dst + filled, n - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail_os(t.text, errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

Bytes read_opened(const Target &t, OpenedFile &file) {
  Bytes out(static_cast<std::size_t>(file.size));
  out.resize(read_into(t, file, out.data(), out.size()));
  return out;
}

std::int64_t time_ms(const struct statx_timestamp &t) {
  // Nanoseconds are cut to whole milliseconds: 2 s and 345678901 ns give 2345.
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + static_cast<std::int64_t>(t.tv_nsec / 1000000);
}

} // namespace fs_access
} // namespace pernoka
