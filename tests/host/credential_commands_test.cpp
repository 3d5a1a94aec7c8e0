#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

#include "fake_secret_store.h"
#include "fakes.h"
#include "lib/credentials.h"
#include "lib/dispatcher.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

Request request(const char *command, Json args) {
  Request r;
  r.command = command;
  r.args = std::move(args);
  return r;
}

TEST(Credentials, RoundTripForAllowedNames) {
  test::FakeSecretStore store;
  for (const char *name : kCredentialNames) {
    EXPECT_TRUE(secret_get(request("secret_get", {{"name", name}}), &store).value.is_null()) << name;
    ASSERT_TRUE(secret_set(request("secret_set", {{"name", name}, {"value", "{\"accessToken\":\"t\"}"}}), &store).ok());
    EXPECT_EQ(secret_get(request("secret_get", {{"name", name}}), &store).value, "{\"accessToken\":\"t\"}") << name;
    ASSERT_TRUE(secret_delete(request("secret_delete", {{"name", name}}), &store).ok());
    EXPECT_TRUE(secret_get(request("secret_get", {{"name", name}}), &store).value.is_null()) << name;
    // Deleting what is not there is no failure.
    EXPECT_TRUE(secret_delete(request("secret_delete", {{"name", name}}), &store).ok()) << name;
  }
}

TEST(Credentials, RefusesOtherNamesBeforeTheStorage) {
  test::FakeSecretStore store;
  store.entries["ru.tovlo.pernoka.vault"] = "hello key";
  for (const char *name : {"ru.tovlo.pernoka.vault", "", "auth.session ", "Auth.Session", "prefs"}) {
    Answer got = secret_get(request("secret_get", {{"name", name}}), &store);
    EXPECT_EQ(got.error, std::string("недопустимое имя секрета: ") + name);
    EXPECT_FALSE(secret_set(request("secret_set", {{"name", name}, {"value", "x"}}), &store).ok());
    EXPECT_FALSE(secret_delete(request("secret_delete", {{"name", name}}), &store).ok());
  }
  EXPECT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(store.entries["ru.tovlo.pernoka.vault"], "hello key");
}

TEST(Credentials, FailsClearlyWithoutTheStorage) {
  test::FakeSecretStore store;
  store.down = true;
  Answer got = secret_set(request("secret_set", {{"name", "sync.yandexToken"}, {"value", "y0_secret"}}), &store);
  EXPECT_EQ(got.error, "защищённое хранилище недоступно: Cannot autolaunch D-Bus without X11 $DISPLAY");
  EXPECT_EQ(got.error.find("y0_secret"), std::string::npos);
  EXPECT_EQ(secret_get(request("secret_get", {{"name", "auth.session"}}), nullptr).error,
            "защищённое хранилище недоступно");
}

// A storage whose every call waits until the test lets it go, as a locked keyring waits for the
// user at its unlock prompt.
struct PromptingStore : test::FakeSecretStore {
  std::optional<std::string> get(const std::string &name) override {
    wait();
    return FakeSecretStore::get(name);
  }
  void set(const std::string &name, const std::string &value) override {
    wait();
    FakeSecretStore::set(name, value);
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  std::size_t waiting() {
    std::lock_guard lock(mutex);
    return waiting_now;
  }
  void wait() {
    std::unique_lock lock(mutex);
    ++waiting_now;
    changed.wait(lock, [this] { return released; });
    --waiting_now;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::size_t waiting_now = 0;
};

// Calls waiting at a prompt wait in the secrets' own queue, one at a time: the pool's workers stay
// free for file reads and writes, and past the queue's bound a call is refused at once.
TEST(Credentials, CallsWaitingAtAPromptHoldNoWorkerOfThePool) {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  Dispatcher d{fake.host};
  auto queue = std::make_shared<SecretQueue>(3);
  install_credential_commands(d, queue);
  auto store = std::make_shared<PromptingStore>();
  install_secret_store(store);

  std::vector<std::future<Answer>> answers;
  for (int i = 0; i < 8; ++i) {
    auto promise = std::make_shared<std::promise<Answer>>();
    answers.push_back(promise->get_future());
    Json args{{"name", "sync.yandexToken"}, {"value", "token-" + std::to_string(i)}};
    ASSERT_TRUE(d.dispatch_command(request("secret_set", args), [promise](Answer a) { promise->set_value(std::move(a)); }));
  }
  fake.main.drain();
  // Five were refused at once; three wait, only one of them at the prompt.
  for (int i = 3; i < 8; ++i) {
    ASSERT_EQ(answers[i].wait_for(std::chrono::seconds(5)), std::future_status::ready) << i;
    EXPECT_EQ(answers[i].get().error, secret_queue_full_text(3));
  }
  for (int i = 0; i < 200 && store->waiting() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(store->waiting(), 1u);
  EXPECT_EQ(queue->waiting(), 3u);
  // Every worker of the pool is free meanwhile.
  std::vector<std::future<void>> ran;
  for (std::size_t i = 0; i < fake.host.pool.workers(); ++i) {
    auto done = std::make_shared<std::promise<void>>();
    ran.push_back(done->get_future());
    fake.host.pool.spawn([done] { done->set_value(); });
  }
  for (auto &r : ran) EXPECT_EQ(r.wait_for(std::chrono::seconds(5)), std::future_status::ready);

  store->release();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(test::await_answer(fake.main, std::move(answers[i])).ok()) << i;
  EXPECT_EQ(store->entries["sync.yandexToken"], "token-2"); // in their order
  for (int i = 0; i < 200 && queue->waiting() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(queue->waiting(), 0u); // room again for the next calls
  install_secret_store(nullptr);
}

} // namespace
} // namespace pernoka
