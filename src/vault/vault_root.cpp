/*
 * Decides which folders may become roots and keeps those that did. refused_root_text screens a
 * candidate against lists rebuilt on each call from the system, the home folders and the XDG
 * variables; open_held_root turns a path into an open folder. VaultRoot stores up to two such
 * roots and an import folder behind one mutex and answers access questions from them. The mutex is
 * not recursive, so methods that build on others, such as grants and reads, call them without
 * holding it.
 */
#include "vault_root.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "lib/utf8.h"
#include "path_rules.h"

namespace pernoka {

// Opens first and then asks the descriptor where it really is, so a path swapped between
// canonicalising and opening shows up as a mismatch. out is written only on success.
int open_held_root(const std::filesystem::path &canonical, HeldRoot &out) {
  Fd folder(::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return errno;
  int err = 0;
  auto real = fd_real_path(folder.get(), &err);
  if (!real) return err;
  if (*real != canonical) return EXDEV;
  out.path = canonical;
  // Shared, so copies of a HeldRoot refer to one opening; holds compares this pointer, not the
  // path.
  out.folder = std::make_shared<const Fd>(std::move(folder));
  return 0;
}

namespace {

// A path and the place it leads to (on merged systems /bin is /usr/bin).
void add_with_real(std::vector<std::filesystem::path> &out, const std::filesystem::path &path) {
  out.push_back(path);
  if (auto real = canonical_path(path, nullptr)) out.push_back(*real);
}

std::vector<std::filesystem::path> refused_system_folders() {
  std::vector<std::filesystem::path> out{"/"};
  for (const char *name : {"/bin", "/boot", "/dev", "/etc", "/proc", "/run", "/sbin", "/sys", "/usr", "/var"})
    add_with_real(out, name);
  std::error_code ec;
  // If / cannot be listed, ec takes the error and the loop is empty; the fixed names added below
  // still cover the usual library folders.
  for (const auto &entry : std::filesystem::directory_iterator("/", ec)) {
    if (entry.path().filename().string().rfind("lib", 0) == 0) add_with_real(out, entry.path());
  }
  for (const char *name : {"/lib", "/lib32", "/lib64", "/libx32"}) out.emplace_back(name);
  return out;
}

// HOME comes first because settings_folders takes the front entry as the base of its defaults. The
// account's own entry is added too, so a changed HOME does not drop that folder from the checks.
std::vector<std::filesystem::path> home_folders() {
  std::vector<std::filesystem::path> out;
  if (const char *home = std::getenv("HOME"); home && *home) add_with_real(out, home);
  if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) add_with_real(out, pw->pw_dir);
  return out;
}

} // namespace

namespace {

// An XDG base folder from its variable (absolute values only, as the rules say) or its default.
std::filesystem::path xdg_folder(const char *variable, const std::filesystem::path &fallback) {
  const char *value = std::getenv(variable);
  if (value && *value == '/') return value;
  return fallback;
}

// The folders of the user's and the desktop's own settings and data: a root there (or above
// them) would let the page write what runs at the next login (an autostart entry, a shell's
// start file, an authorized key) or the host's own record of chosen roots.
std::vector<std::filesystem::path> settings_folders(const std::vector<std::filesystem::path> &homes) {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path home = homes.empty() ? std::filesystem::path("/nonexistent") : homes.front();
  const auto config = xdg_folder("XDG_CONFIG_HOME", home / ".config");
  add_with_real(out, config);
  add_with_real(out, config / "autostart");
  add_with_real(out, xdg_folder("XDG_DATA_HOME", home / ".local/share"));
  add_with_real(out, xdg_folder("XDG_STATE_HOME", home / ".local/state"));
  add_with_real(out, xdg_folder("XDG_CACHE_HOME", home / ".cache"));
  std::string dirs = std::getenv("XDG_CONFIG_DIRS") ? std::getenv("XDG_CONFIG_DIRS") : "";
  if (dirs.empty()) dirs = "/etc/xdg";
  std::size_t start = 0;
  // With start <= size the last piece is read too: "/etc/xdg:/opt/x" has its colon at 8 and size
  // 15, so the pieces are 0 to 8 and 9 to 15, and start 16 ends the loop. Empty and relative
  // pieces are dropped.
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    if (!dir.empty() && dir.front() == '/') add_with_real(out, std::filesystem::path(dir) / "autostart");
    start = colon + 1;
  }
  return out;
}

bool is_strictly_within(const std::filesystem::path &path, const std::filesystem::path &root) {
  return path != root && is_within(path, root);
}

} // namespace

std::optional<std::string> refused_root_text(const std::filesystem::path &canonical) {
  // Equality, not containment: /var itself is refused here, while a folder below it goes on to the
  // next checks.
  for (const auto &folder : refused_system_folders())
    if (canonical == folder) return canonical.string() + " — системный каталог, в нём нельзя хранить заметки";
  const auto homes = home_folders();
  for (const auto &home : homes)
    if (canonical == home) return canonical.string() + " — домашний каталог целиком; выберите папку внутри него";
  const std::string settings = canonical.string() + " — каталог настроек, в нём нельзя хранить заметки";
  for (const auto &folder : settings_folders(homes))
    if (is_within(canonical, folder)) return settings;
  // Home's hidden folders (~/.ssh, ~/.config, ~/.local…) and everything below them.
  for (const auto &home : homes) {
    // Needed before the dot test, because a path outside this home is relative by "..", which
    // starts with a dot as well. For home /home/u, /home/u/.ssh/keys gives .ssh and is refused,
    // while /home/u/notes/.old gives notes and passes this test.
    if (!is_strictly_within(canonical, home)) continue;
    const auto first = *canonical.lexically_relative(home).begin();
    if (!first.empty() && first.string().front() == '.') return settings;
  }
  // A folder above the home folder or above those settings would grant them too.
  std::vector<std::filesystem::path> inside = homes;
  for (const auto &folder : settings_folders(homes)) inside.push_back(folder);
  // The reverse direction: with home /home/u, the candidate /home is refused because /home/u lies
  // in it.
  for (const auto &folder : inside)
    if (is_strictly_within(folder, canonical)) {
      return canonical.string() + " — в нём лежит " + folder.string() + "; выберите папку внутри него";
    }
  return std::nullopt;
}

std::optional<std::filesystem::path> VaultRoot::get() const {
  std::lock_guard lock(mutex_);
  if (!root_) return std::nullopt;
  return root_->path;
}

// The copy shares the open folder, so a caller can finish its work there after set has replaced
// the root.
std::optional<HeldRoot> VaultRoot::held() const {
  std::lock_guard lock(mutex_);
  return root_;
}

void VaultRoot::set(HeldRoot root) {
  std::lock_guard lock(mutex_);
  root_ = std::move(root);
}

// Opens before taking the lock; if that fails, the current root stays as it was.
int VaultRoot::set(const std::filesystem::path &canonical) {
  HeldRoot root;
  if (int err = open_held_root(canonical, root)) return err;
  set(std::move(root));
  return 0;
}

std::optional<std::filesystem::path> VaultRoot::copy_root() const {
  std::lock_guard lock(mutex_);
  if (!copy_) return std::nullopt;
  return copy_->path;
}

void VaultRoot::set_copy_root(std::optional<HeldRoot> root) {
  std::lock_guard lock(mutex_);
  copy_ = std::move(root);
}

// Compares the lossy text, since that is what the page was given and sends back. The vault is
// tried before the copy, so it wins when both match.
std::optional<HeldRoot> VaultRoot::root_named(const std::string &text) const {
  std::lock_guard lock(mutex_);
  for (const auto *held : {&root_, &copy_}) {
    if (*held && lossy_utf8((*held)->path.string()) == text) return *held;
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> VaultRoot::granted() const {
  std::lock_guard lock(mutex_);
  std::vector<std::filesystem::path> out;
  for (const auto *held : {&root_, &copy_}) {
    if (!*held) continue;
    out.push_back((*held)->path);
    out.push_back((*held)->path / kServiceFolder);
  }
  return out;
}

bool VaultRoot::grants(const std::filesystem::path &canonical) const {
  for (const auto &folder : granted())
    if (is_within(canonical, folder)) return true;
  return false;
}

void VaultRoot::set_import_source(std::optional<std::filesystem::path> canonical) {
  std::lock_guard lock(mutex_);
  import_source_ = std::move(canonical);
}

std::optional<std::filesystem::path> VaultRoot::import_source() const {
  std::lock_guard lock(mutex_);
  return import_source_;
}

bool VaultRoot::reads(const std::filesystem::path &canonical) const {
  if (grants(canonical)) return true;
  auto source = import_source();
  return source && is_within(canonical, *source);
}

bool VaultRoot::holds(const std::shared_ptr<const Fd> &folder) const {
  std::lock_guard lock(mutex_);
  for (const auto *held : {&root_, &copy_})
    if (*held && (*held)->folder == folder) return true;
  return false;
}

// Copies the pointers under the lock and calls fstat after releasing it, so a slow disk does not
// block other users of the roots, and the folders stay open even if a role changes meanwhile.
// Device and inode are compared together because an inode number is unique only within one device;
// a failed fstat counts as no match.
bool VaultRoot::is_held_root(const struct stat &st) const {
  std::vector<std::shared_ptr<const Fd>> folders;
  {
    std::lock_guard lock(mutex_);
    for (const auto *held : {&root_, &copy_})
      if (*held) folders.push_back((*held)->folder);
  }
  for (const auto &folder : folders) {
    struct stat root {};
    if (::fstat(folder->get(), &root) == 0 && root.st_dev == st.st_dev && root.st_ino == st.st_ino) return true;
  }
  return false;
}

} // namespace pernoka
