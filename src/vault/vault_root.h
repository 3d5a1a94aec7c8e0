// The open vault's root folder, host-wide; empty until the first successful vault_open. Beside it
// the host may hold a second root, the folder of the vault's sync copy, which the page writes
// without moving the vault.
//
// Each root and its service folder are granted to the page's file-system and asset access while a
// role holds the root; once neither the vault nor the copy holds it, its grants are gone.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pernoka {

inline constexpr const char *kServiceFolder = ".pernoka";

class VaultRoot {
 public:
  // The vault's root.
  std::optional<std::filesystem::path> get() const;
  void set(std::filesystem::path root);

  // The sync copy's root (none clears the role).
  std::optional<std::filesystem::path> copy_root() const;
  void set_copy_root(std::optional<std::filesystem::path> root);

  // The root of a role whose text (as the page was answered it) equals the given text.
  std::optional<std::filesystem::path> root_named(const std::string &text) const;

  // The folders granted now: each held root, then its service folder.
  std::vector<std::filesystem::path> granted() const;
  // Whether a canonical path lies in a granted folder.
  bool grants(const std::filesystem::path &canonical) const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> root_;
  std::optional<std::filesystem::path> copy_;
};

} // namespace pernoka
