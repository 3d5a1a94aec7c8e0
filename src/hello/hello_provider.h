// What protects a Hello secret: a credential per name that signs a challenge, only after the user
// confirmed. The key derived from the signature opens the key file; a new credential gives a new
// key, so a new enrolment makes the old file unreadable.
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
  // Signs the challenge with the named credential after the user confirmed; with create, a new
  // credential replaces any earlier one of that name first.
  virtual HelloSignature sign(const std::string &credential, const Bytes &challenge, bool create) = 0;
  // Deletes the credential; a missing one is no failure. May throw: callers ignore failures.
  virtual void remove(const std::string &credential) = 0;
};

} // namespace pernoka
