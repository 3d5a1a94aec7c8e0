// Credentials of the page (the account session, the Yandex Disk token) in the desktop's protected
// secret storage, never in the preference file. Three commands beside the host's own:
// secret_get {name} → text or null, secret_set {name, value} → null, secret_delete {name} → null,
// each for the names of an allow-list only.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "dispatcher.h"

namespace pernoka {

// The storage failed or cannot be reached; the text names the reason, never a value.
class SecretStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One text per name in the protected storage (the Secret Service on Linux).
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Whether the storage answers at all.
  virtual bool reachable() = 0;
  // nullopt when there is no entry; throws SecretStoreError.
  virtual std::optional<std::string> get(const std::string &name) = 0;
  virtual void set(const std::string &name, const std::string &value) = 0;
  // A missing entry is no failure.
  virtual void remove(const std::string &name) = 0;
};

// The names the page may use.
inline constexpr const char *kCredentialNames[] = {"auth.session", "sync.yandexToken"};
inline constexpr const char *kCredentialCommands[] = {"secret_get", "secret_set", "secret_delete"};

Answer secret_get(const Request &request, SecretStore *store);
Answer secret_set(const Request &request, SecretStore *store);
Answer secret_delete(const Request &request, SecretStore *store);

// The platform's storage, installed once at start-up; until then the commands fail.
void install_secret_store(std::shared_ptr<SecretStore> store);
std::shared_ptr<SecretStore> installed_secret_store();

// Adds the three commands (on the pool: the storage may take its time to answer).
void install_credential_commands(Dispatcher &dispatcher);

} // namespace pernoka
