// The protected secret storage of the Linux desktop: the Secret Service (GNOME Keyring, KWallet)
// through libsecret, one item per name in the default collection.
#pragma once

#include <mutex>

#include "lib/credentials.h"

namespace pernoka {

class SecretServiceStore final : public SecretStore {
 public:
  bool reachable() override;
  std::optional<std::string> get(const std::string &name) override;
  void set(const std::string &name, const std::string &value) override;
  void remove(const std::string &name) override;

 private:
  std::mutex mutex_; // one call at a time: the storage may show its own unlock prompt
};

} // namespace pernoka
