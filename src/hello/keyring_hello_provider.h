// Hello on a Linux desktop: there is no presence-bound key credential, so each credential is a
// random 32-byte key kept in the desktop keyring (the protected secret storage), its "signature"
// of a challenge is HMAC-SHA-256 under that key. The host asks the user to confirm each enrolment
// and unlock in its own dialog before the provider is asked to sign.
#pragma once

#include <functional>
#include <memory>

#include "hello_provider.h"
#include "lib/credentials.h"

namespace pernoka {

enum class HelloPrompt { Enroll, Unlock };

class KeyringHelloProvider final : public HelloProvider {
 public:
  explicit KeyringHelloProvider(std::shared_ptr<SecretStore> store) : store_(std::move(store)) {}

  bool available() override;
  bool enrolled(const std::string &credential) override;
  HelloSignature sign(const std::string &credential, const Bytes &challenge, bool create) override;
  void remove(const std::string &credential) override;

 private:
  std::shared_ptr<SecretStore> store_;
};

} // namespace pernoka
