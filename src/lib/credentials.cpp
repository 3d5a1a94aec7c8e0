/*
 * Answers the page's secret commands from an installed store, one call at a time on a separate
 * worker. A command is queued, and when its turn comes the body checks the name against the
 * allow-list, calls the store that is installed at that moment and turns a store error into a
 * failed answer. The installed store and the queue's count are each guarded by their own mutex.
 */
#include "credentials.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "args.h"
#include "task_pool.h"

namespace pernoka {
namespace {

std::mutex g_mutex;
std::shared_ptr<SecretStore> g_store;

constexpr const char *kUnavailable = "защищённое хранилище недоступно";

// The allowed name of the request, or the refusal.
std::optional<Answer> refuse_name(const std::string &name) {
  auto end = std::end(kCredentialNames);
  if (std::find_if(std::begin(kCredentialNames), end, [&](const char *n) { return name == n; }) != end) {
    return std::nullopt;
  }
  return Answer::fail("недопустимое имя секрета: " + name);
}

// Runs fn only with a store present. SecretStoreError becomes a failed answer; any other exception
// passes through to the caller.
template <class F>
Answer with_store(SecretStore *store, F fn) {
  if (!store) return Answer::fail(kUnavailable);
  try {
    return fn(*store);
  } catch (const SecretStoreError &e) {
    return Answer::fail(std::string(kUnavailable) + ": " + e.what());
  }
}

} // namespace

Answer secret_get(const Request &r, SecretStore *store) {
  std::string name = arg_text(r, "name");
  if (auto refusal = refuse_name(name)) return *refusal;
  return with_store(store, [&](SecretStore &s) {
    // A stored empty text is answered as a text; only a missing entry gives null.
    auto value = s.get(name);
    return value ? Answer::of(*value) : Answer::null();
  });
}

Answer secret_set(const Request &r, SecretStore *store) {
  std::string name = arg_text(r, "name");
  std::string value = arg_text(r, "value");
  if (auto refusal = refuse_name(name)) return *refusal;
  return with_store(store, [&](SecretStore &s) {
    s.set(name, value);
    return Answer::null();
  });
}

Answer secret_delete(const Request &r, SecretStore *store) {
  std::string name = arg_text(r, "name");
  if (auto refusal = refuse_name(name)) return *refusal;
  return with_store(store, [&](SecretStore &s) {
    s.remove(name);
    return Answer::null();
  });
}

void install_secret_store(std::shared_ptr<SecretStore> store) {
  std::lock_guard lock(g_mutex);
  g_store = std::move(store);
}

// Returns a shared copy, so a caller's store stays alive even if another is installed during its
// call.
std::shared_ptr<SecretStore> installed_secret_store() {
  std::lock_guard lock(g_mutex);
  return g_store;
}

SecretQueue::SecretQueue(std::size_t limit) : limit_(limit), worker_(1) {}

bool SecretQueue::run(std::function<void()> call) {
  {
    std::lock_guard lock(mutex_);
    // The count includes the call now running: with a limit of 16 and one running, 15 more are
    // accepted and the next is refused.
    if (waiting_ >= limit_) return false;
    ++waiting_;
  }
  worker_.spawn([this, call = std::move(call)] {
    // The destructor gives the place back even when call throws; otherwise each such failure would
    // shrink the queue for good.
    struct Done {
      SecretQueue &queue;
      ~Done() {
        std::lock_guard lock(queue.mutex_);
        --queue.waiting_;
      }
    } done{*this};
    call();
  });
  return true;
}

std::size_t SecretQueue::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::string secret_queue_full_text(std::size_t limit) {
  return std::string(kUnavailable) + ": хранилище ещё не ответило на " + std::to_string(limit) + " запросов";
}

void install_credential_commands(Dispatcher &d, std::shared_ptr<SecretQueue> queue) {
  if (!queue) {
    // One queue for the process, never destroyed: at exit its thread may still wait for a prompt.
    static SecretQueue *shared = new SecretQueue();
    // The empty deleter keeps the shared queue alive when the last handler's pointer goes.
    queue = std::shared_ptr<SecretQueue>(shared, [](SecretQueue *) {});
  }
  using Body = Answer (*)(const Request &, SecretStore *);
  // Wraps a body as a deferred handler; r is shared with the queued call, since the request must
  // outlive the handler's return.
  auto later = [queue](Body body) {
    return [queue, body](std::shared_ptr<const Request> r, Host &, Responder respond) {
      // The storage may be waiting for the user to unlock it: the call waits in the secrets' own
      // queue, so the pool's workers stay free for file reads and vault writes meanwhile.
      bool queued = queue->run([r, body, respond] { respond(body(*r, installed_secret_store().get())); });
      if (!queued) respond(Answer::fail(secret_queue_full_text(queue->limit())));
    };
  };
  d.add_later("secret_get", later(secret_get));
  d.add_later("secret_set", later(secret_set));
  d.add_later("secret_delete", later(secret_delete));
  d.require_args("secret_get", {{"name", ArgType::Text}});
  d.require_args("secret_set", {{"name", ArgType::Text}, {"value", ArgType::Text}});
  d.require_args("secret_delete", {{"name", ArgType::Text}});
}

} // namespace pernoka
