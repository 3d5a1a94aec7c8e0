// The open vault's root folder, host-wide; empty until the first successful vault_open. Beside it
// the host may hold a second root, the folder of the vault's sync copy, which the page writes
// without moving the vault.
//
// Each root is held as the folder itself, open, from the moment it became a root: writes are
// resolved from that folder, so a root path swapped for a link to another folder afterwards is
// refused instead of followed. Each root and its service folder are granted to the page's
// file-system and asset access while a role holds the root; once neither the vault nor the copy
// holds it, its grants are gone.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fd.h"
#include "root_consent.h"

namespace pernoka {

inline constexpr const char *kServiceFolder = ".pernoka";

// A root as it was opened: its canonical path (the text the page was answered) and the folder.
struct HeldRoot {
  std::filesystem::path path;
  std::shared_ptr<const Fd> folder;
};

// Opens a canonical folder to be held as a root; errno when it cannot be opened, or EXDEV when
// what was opened is not the folder the path names (it was swapped meanwhile).
int open_held_root(const std::filesystem::path &canonical, HeldRoot &out);

// Why a canonical folder may not become a vault or copy root, or nothing: the file-system root, a
// system folder (/bin, /boot, /dev, /etc, /lib…, /proc, /run, /sbin, /sys, /usr, /var, also as the
// places their links lead to) and the home folder itself would grant far more than notes; home's
// hidden folders, the XDG configuration, data, state and cache folders and the autostart folders
// (and anything below them) hold what runs at login; a folder above the home or those folders
// would grant them as well.
std::optional<std::string> refused_root_text(const std::filesystem::path &canonical);

class VaultRoot {
 public:
  // The folders the user chose; a new root must be one of them.
  RootConsent consent;

  // The vault's root.
  std::optional<std::filesystem::path> get() const;
  std::optional<HeldRoot> held() const;
  void set(HeldRoot root);
  // Opens and holds the folder (tests and tools); answers errno, 0 when held.
  int set(const std::filesystem::path &canonical);

  // The sync copy's root (none clears the role).
  std::optional<std::filesystem::path> copy_root() const;
  void set_copy_root(std::optional<HeldRoot> root);

  // The root of a role whose text (as the page was answered it) equals the given text.
  std::optional<HeldRoot> root_named(const std::string &text) const;

  // The folders granted now: each held root, then its service folder.
  std::vector<std::filesystem::path> granted() const;
  // Whether a canonical path lies in a granted folder.
  bool grants(const std::filesystem::path &canonical) const;

  // The folder the user picked to import from: readable by the file-system facility (with
  // everything below it), never written, renamed or removed there and never served by the asset
  // scheme. One at a time; none ends it.
  void set_import_source(std::optional<std::filesystem::path> canonical);
  std::optional<std::filesystem::path> import_source() const;
  // Whether a canonical path may be read: a granted folder, or the import's source folder.
  bool reads(const std::filesystem::path &canonical) const;
  // Whether a role still holds this very opening of a root (a root opened again is another).
  bool holds(const std::shared_ptr<const Fd> &folder) const;
  // Whether the file of this status is one of the held roots themselves.
  bool is_held_root(const struct stat &st) const;

 private:
  mutable std::mutex mutex_;
  std::optional<HeldRoot> root_;
  std::optional<HeldRoot> copy_;
  std::optional<std::filesystem::path> import_source_;
};

} // namespace pernoka
