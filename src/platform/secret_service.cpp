/*
 * Keeps named secrets through libsecret's blocking calls, each made under one mutex. An item is
 * found by its "name" attribute together with the shared schema. get, set and remove pass failures
 * to check, which throws, while reachable turns them into false.
 */
#include "secret_service.h"

#include <libsecret/secret.h>

namespace pernoka {
namespace {

// The schema's name takes part in matching, so changing it would leave the items already stored
// unfindable.
const SecretSchema *schema() {
  static const SecretSchema s = {
      "ru.tovlo.pernoka.Secret",
      SECRET_SCHEMA_NONE,
      {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Throws the error's text (the storage's own message; it never holds a value).
void check(GError *error) {
  if (!error) return;
  std::string text = error->message ? error->message : "ошибка Secret Service";
  g_error_free(error);
  throw SecretStoreError(text);
}

} // namespace

bool SecretServiceStore::reachable() {
  std::lock_guard lock(mutex_);
  GError *error = nullptr;
  // Opening a session as well shows that the service can exchange secrets, not merely that it is
  // present.
  SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  if (!service) return false;
  g_object_unref(service);
  return true;
}

// Values travel with their length, so a text holding a NUL comes back whole.
std::optional<std::string> SecretServiceStore::get(const std::string &name) {
  std::lock_guard lock(mutex_);
  GError *error = nullptr;
  SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
  check(error);
  // No value and no error means that nothing is stored under this name.
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar *bytes = secret_value_get(value, &length);
  // The bytes belong to the secret value, so they are copied before it is released.
  std::string out(bytes ? bytes : "", bytes ? length : 0);
  secret_value_unref(value);
  return out;
}

void SecretServiceStore::set(const std::string &name, const std::string &value) {
  std::lock_guard lock(mutex_);
  GError *error = nullptr;
  std::string label = "ПЕРНОКА: " + name;
  SecretValue *secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
  secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &error, "name",
                                    name.c_str(), nullptr);
  // Released before check, which may throw and would otherwise leak it.
  secret_value_unref(secret);
  check(error);
}

void SecretServiceStore::remove(const std::string &name) {
  std::lock_guard lock(mutex_);
  GError *error = nullptr;
  // Clearing a name that isn't stored sets no error, so it passes quietly.
  secret_password_clear_sync(schema(), nullptr, &error, "name", name.c_str(), nullptr);
  check(error);
}

} // namespace pernoka
