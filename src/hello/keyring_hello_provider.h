// Hello on a Linux desktop: there is no presence-bound key credential, so each credential is a
// random 32-byte key kept in the desktop keyring (the protected secret storage), its "signature"
// of a challenge is HMAC-SHA-256 under that key, and every enrolment and unlock first asks the
// user to confirm in a host dialog. Cancelling counts as not confirmed.
#pragma once

#include <functional>
#include <memory>

#include "hello_provider.h"
#include "lib/credentials.h"

namespace pernoka {

enum class HelloPrompt { Enroll, Unlock };

class KeyringHelloProvider final : public HelloProvider {
 public:
  // confirm runs off the main thread and answers whether the user agreed.
  KeyringHelloProvider(std::shared_ptr<SecretStore> store, std::function<bool(HelloPrompt)> confirm)
      : store_(std::move(store)), confirm_(std::move(confirm)) {}

  bool available() override;
  HelloSignature sign(const std::string &credential, const Bytes &challenge, bool create) override;
  void remove(const std::string &credential) override;

 private:
  std::shared_ptr<SecretStore> store_;
  std::function<bool(HelloPrompt)> confirm_;
};

} // namespace pernoka
