// Credentials of the page (the account session, the Yandex Disk token) in the desktop's protected
// secret storage, never in the preference file. Three commands beside the host's own:
// secret_get {name} → text or null, secret_set {name, value} → null, secret_delete {name} → null,
// each for the names of an allow-list only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "dispatcher.h"
#include "task_pool.h"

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

// The storage's own queue: one call at a time on a thread of its own, since a locked keyring makes
// a call wait for the user's unlock prompt; at most `limit` calls wait, further ones are refused at
// once. The thread is never joined while a call may still wait (the queue lives as long as the
// process).
class SecretQueue {
 public:
  explicit SecretQueue(std::size_t limit = 16);
  // Queues the call; false when `limit` calls are waiting already.
  bool run(std::function<void()> call);
  std::size_t waiting() const;
  std::size_t limit() const { return limit_; }

 private:
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::size_t waiting_ = 0;
  TaskPool worker_;
};

// "защищённое хранилище недоступно: хранилище ещё не ответило на {limit} запросов"
std::string secret_queue_full_text(std::size_t limit);

// Adds the three commands, answered from the secrets' own queue (none: one made here, kept by the
// commands).
void install_credential_commands(Dispatcher &dispatcher, std::shared_ptr<SecretQueue> queue = nullptr);

} // namespace pernoka
