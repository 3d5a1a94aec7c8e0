#include "credentials.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "args.h"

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

std::shared_ptr<SecretStore> installed_secret_store() {
  std::lock_guard lock(g_mutex);
  return g_store;
}

void install_credential_commands(Dispatcher &d) {
  d.add("secret_get", RunMode::Task, [](const Request &r, Host &) { return secret_get(r, installed_secret_store().get()); });
  d.add("secret_set", RunMode::Task, [](const Request &r, Host &) { return secret_set(r, installed_secret_store().get()); });
  d.add("secret_delete", RunMode::Task,
        [](const Request &r, Host &) { return secret_delete(r, installed_secret_store().get()); });
  d.require_args("secret_get", {{"name", ArgType::Text}});
  d.require_args("secret_set", {{"name", ArgType::Text}, {"value", ArgType::Text}});
  d.require_args("secret_delete", {{"name", ArgType::Text}});
}

} // namespace pernoka
