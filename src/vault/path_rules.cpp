/*
 * Checks vault paths in two stages. resolve_in_vault works on text alone: it vets each segment and
 * joins the path to the root without touching the disk, so links go unseen. ensure_inside_vault
 * asks the disk instead, resolving links in both root and folder. Both end in is_within, which
 * compares names only and relies on ".." being gone already.
 */
#include "path_rules.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "lib/os_error.h"

namespace pernoka {
namespace fs = std::filesystem;

IoError system_io_error(int code) { return IoError{code, os_error_text(code)}; }

IoError outside_vault_error(const fs::path &canonical_folder, const fs::path &canonical_root) {
  return IoError{EACCES, "путь ведёт за пределы vault'а: " + canonical_folder.string() + " вне " + canonical_root.string()};
}

// Whole components are compared, so /v/notes2 is not within /v/notes although the text begins the
// same.
bool is_within(const fs::path &path, const fs::path &root) {
  auto r = root.begin(), p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (r->empty()) continue; // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::optional<fs::path> canonical_path(const fs::path &path, int *err) {
  // Given null, realpath allocates the result itself, hence the free.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) {
    if (err) *err = errno;
    return std::nullopt;
  }
  return fs::path(real.get());
}

Outcome<fs::path> resolve_in_vault(const fs::path &root, std::string_view relative) {
  using R = Outcome<fs::path>;
  const std::string whole(relative);
  if (relative.empty()) return R::fail("пустой путь");
  if (relative.front() == '/' || relative.front() == '\\') return R::fail("путь должен быть относительным: " + whole);
  // Refused from its length alone, before any other work: the system names no longer path.
  const std::string &base = root.native();
  // The 1 is the joining slash, and >= leaves room for the NUL: under a 10-byte root, 4084 bytes
  // pass (4095 in all) and 4085 are refused.
  if (base.size() + 1 + relative.size() >= kSystemPathLimit) {
    return R::fail("путь длиннее " + std::to_string(kSystemPathLimit - 1) + " байт");
  }
  // One pass: each segment is checked and appended to one string, made a path once.
  std::string joined = base;
  if (joined.empty() || joined.back() != '/') joined += '/';
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = relative.find('/', start);
    std::string_view segment = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Both "a//b" and "a/" stop here; a trailing slash leaves an empty last segment.
    if (segment.empty() || segment == ".") return R::fail("пустой сегмент пути: " + whole);
    if (segment == "..") return R::fail("выход за пределы vault'а: " + whole);
    bool bad = false;
    for (char c : segment) {
      auto b = static_cast<unsigned char>(c);
      // Control bytes (a decoded %00 among them) name no file the page could mean.
      if (c == '\\' || c == ':' || b < 0x20 || b == 0x7F) bad = true;
    }
    if (bad) return R::fail("недопустимый сегмент пути: " + std::string(segment));
    joined += segment;
    if (slash == std::string_view::npos) break;
    joined += '/';
    start = slash + 1;
  }
  fs::path resolved(std::move(joined));
  if (!is_within(resolved, root)) return R::fail("выход за пределы vault'а: " + whole);
  return R::ok(std::move(resolved));
}

std::optional<IoError> ensure_inside_vault(const fs::path &root, const fs::path &folder) {
  int err = 0;
  // With /v a link to /disk/v, the folder /v/a resolves to /disk/v/a, which would not match an
  // unresolved root.
  auto canonical_root = canonical_path(root, &err);
  if (!canonical_root) return system_io_error(err);
  fs::path at = folder;
  struct stat st {};
  // realpath needs an existing path, so climb first: /v/a/b with only /v present stops at /v. The
  // climb gives up once parent_path returns its own input ("/") or nothing (a bare relative name).
  while (::stat(at.c_str(), &st) != 0) {
    fs::path up = at.parent_path();
    if (up == at || up.empty()) return IoError{ENOENT, "не нашли ни одного существующего каталога на пути"};
    at = up;
  }
  auto canonical_folder = canonical_path(at, &err);
  if (!canonical_folder) return system_io_error(err);
  if (!is_within(*canonical_folder, *canonical_root)) return outside_vault_error(*canonical_folder, *canonical_root);
  return std::nullopt;
}

} // namespace pernoka
