#include <gtest/gtest.h>

#include "fake_secret_store.h"
#include "lib/credentials.h"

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

} // namespace
} // namespace pernoka
