// What protects a Hello secret: a credential per name that signs a challenge. The host asks the
// user to confirm before it asks the provider to sign (on the main loop, so no thread waits for
// the user); the provider itself never waits for the user. The key derived from the signature
// opens the key file; a new credential gives a new key, so a new enrolment makes the old file
// unreadable.
#pragma once

#include <string>

#include "lib/request.h"

namespace pernoka {

struct HelloSignature {
  enum class Kind { Signed, NotConfirmed, Error };
  Kind kind = Kind::NotConfirmed;
  Bytes bytes;       // Signed: the signature of the challenge
  std::string error; // Error: the platform's description

  static HelloSignature signed_with(Bytes b) { return {Kind::Signed, std::move(b), {}}; }
  static HelloSignature not_confirmed() { return {}; }
  static HelloSignature failed(std::string text) { return {Kind::Error, {}, std::move(text)}; }
};

class HelloProvider {
 public:
  virtual ~HelloProvider() = default;
  // Whether credentials can be used at all; false on any failure.
  virtual bool available() = 0;
  // Whether a credential of this name exists (false on any failure): without one there is nothing
  // to unlock, and nothing to ask the user.
  virtual bool enrolled(const std::string &credential) = 0;
  // Signs the challenge with the named credential; the user has confirmed. With create, a new
  // credential replaces any earlier one of that name first.
  virtual HelloSignature sign(const std::string &credential, const Bytes &challenge, bool create) = 0;
  // Deletes the credential; a missing one is no failure. May throw: callers ignore failures.
  virtual void remove(const std::string &credential) = 0;
};

} // namespace pernoka
