#include "vault_root.h"

#include "lib/utf8.h"
#include "path_rules.h"

namespace pernoka {

std::optional<std::filesystem::path> VaultRoot::get() const {
  std::lock_guard lock(mutex_);
  return root_;
}

void VaultRoot::set(std::filesystem::path root) {
  std::lock_guard lock(mutex_);
  root_ = std::move(root);
}

std::optional<std::filesystem::path> VaultRoot::copy_root() const {
  std::lock_guard lock(mutex_);
  return copy_;
}

void VaultRoot::set_copy_root(std::optional<std::filesystem::path> root) {
  std::lock_guard lock(mutex_);
  copy_ = std::move(root);
}

std::optional<std::filesystem::path> VaultRoot::root_named(const std::string &text) const {
  std::lock_guard lock(mutex_);
  for (const auto *held : {&root_, &copy_}) {
    if (*held && lossy_utf8(held->value().string()) == text) return *held;
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> VaultRoot::granted() const {
  std::lock_guard lock(mutex_);
  std::vector<std::filesystem::path> out;
  for (const auto *held : {&root_, &copy_}) {
    if (!*held) continue;
    out.push_back(**held);
    out.push_back(**held / kServiceFolder);
  }
  return out;
}

bool VaultRoot::grants(const std::filesystem::path &canonical) const {
  for (const auto &folder : granted())
    if (is_within(canonical, folder)) return true;
  return false;
}

} // namespace pernoka
