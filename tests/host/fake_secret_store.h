// A protected secret storage in memory, which can be made unreachable or failing.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "lib/credentials.h"

namespace pernoka::test {

// An in-memory map stands in for the store. While down is set, get, set and remove throw
// SecretStoreError before touching entries, so its contents survive an outage. An absent name is
// different: get answers nullopt and remove does nothing.
class FakeSecretStore : public SecretStore {
 public:
  bool reachable() override { return !down; }
  std::optional<std::string> get(const std::string &name) override {
    check();
    std::lock_guard lock(mutex_);
    auto it = entries.find(name);
    if (it == entries.end()) return std::nullopt;
    return it->second;
  }
  void set(const std::string &name, const std::string &value) override {
    check();
    std::lock_guard lock(mutex_);
    entries[name] = value;
  }
  void remove(const std::string &name) override {
    check();
    std::lock_guard lock(mutex_);
    entries.erase(name);
  }

  // Public so a test can seed or inspect it directly; such access bypasses mutex_.
  std::map<std::string, std::string> entries;
  bool down = false;

 private:
  void check() const {
    if (down) throw SecretStoreError("Cannot autolaunch D-Bus without X11 $DISPLAY");
  }
  std::mutex mutex_;
};

} // namespace pernoka::test
