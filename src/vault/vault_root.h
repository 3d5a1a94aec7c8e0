// The open vault's root folder, host-wide; empty until the first successful vault_open.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace pernoka {

class VaultRoot {
 public:
  std::optional<std::filesystem::path> get() const {
    std::lock_guard lock(mutex_);
    return root_;
  }
  void set(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> root_;
};

} // namespace pernoka
