/*
 * Enrols, unlocks and removes secrets that are sealed in key files under a key derived from a
 * provider's signature. Enrolling signs with a new credential, hashes the signature into a key,
 * seals the secret and writes the file; unlocking reads the file and repeats the signature to get
 * the same key. The two commands that need the user move between threads: the question is asked
 * through the installed HelloAsk, while keyring and file work runs on the pool. The provider and
 * the HelloAsk are shared state behind one mutex and have to be installed before the commands can
 * succeed.
 */
#include "hello_commands.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "hello_crypto.h"
#include "hello_key_file.h"
#include "lib/args.h"
#include "lib/atomic_file.h"
#include "lib/os_error.h"
#include "lib/paths.h"
#include "lib/task_pool.h"

namespace pernoka {
namespace {

constexpr const char *kNotConfirmed = "Windows Hello не подтвердил личность";
constexpr const char *kSealFailed = "не удалось зашифровать секрет";

// Guards both globals below. Readers copy them out under the lock and use the copies after
// releasing it, so a slow keyring or an open dialog does not hold up other callers.
std::mutex g_mutex;
std::shared_ptr<HelloProvider> g_provider;
HelloAsk g_ask;

std::string hello_error_text(const std::string &error) { return "Windows Hello: " + error; }

// The key of the credential's signature of the challenge, or nothing when the user did not
// confirm, or the error text.
std::variant<std::optional<Bytes>, std::string> derive_hello_key(HelloProvider &provider, const std::string &key_id,
                                                                 bool create) {
  // Name and challenge both follow from the key id alone, so nothing more than the id has to be
  // remembered to ask for the same signature again.
  HelloSignature sig = provider.sign(hello_credential_name(key_id), hello_challenge(key_id), create);
  switch (sig.kind) {
    case HelloSignature::Kind::Error: return hello_error_text(sig.error);
    case HelloSignature::Kind::NotConfirmed: return std::optional<Bytes>{};
    case HelloSignature::Kind::Signed: break;
  }
  // An empty signature counts as no confirmation. Hashing it would give a key made from the fixed
  // label alone, the same for each key id.
  if (sig.bytes.empty()) return std::optional<Bytes>{};
  Bytes key = hello_protection_key(sig.bytes);
  // The key can be recomputed from the signature, so the signature is wiped as soon as the key
  // exists.
  wipe(sig.bytes);
  return std::optional<Bytes>(std::move(key));
}

// A file that cannot be opened or read gives nothing, just like a missing one. An empty file gives
// empty bytes instead, which the parser then rejects as damaged.
std::optional<Bytes> read_whole(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The raw pointer is valid only while the caller's keep holds its share, even if another provider
// is installed meanwhile.
HelloProvider *provider_or_null(std::shared_ptr<HelloProvider> &keep) {
  keep = installed_hello_provider();
  return keep.get();
}

HelloAsk installed_ask() {
  std::lock_guard lock(g_mutex);
  return g_ask;
}

// Asks the user on the main loop (where later commands start), or answers no without a dialog.
void ask_user(HelloPrompt prompt, std::function<void(bool)> answer) {
  HelloAsk ask = installed_ask();
  if (!ask) return answer(false);
  ask(prompt, std::move(answer));
}

} // namespace

std::string hello_credential_name(const std::string &key_id) { return std::string(kIdentifier) + "." + key_id; }

std::optional<std::string> hello_protect_secret(const std::filesystem::path &data_folder, HelloProvider &provider,
                                                const std::string &key_id, const Bytes &secret) {
  // Passing true makes the provider set up a new credential before it signs, so this key fits only
  // the file written by this call.
  auto derived = derive_hello_key(provider, key_id, true);
  if (auto *error = std::get_if<std::string>(&derived)) return *error;
  auto &key = std::get<std::optional<Bytes>>(derived);
  if (!key) return std::string(kNotConfirmed);
  HelloKeyFile file;
  // Drawn anew for each enrolment, since GCM must not see the same nonce twice under one key. The
  // key already exists here, so the failure path has to wipe it.
  auto nonce = random_bytes(kHelloNonceSize);
  if (!nonce) {
    wipe(*key);
    return std::string("не удалось построить шифр: нет случайных байтов");
  }
  std::copy(nonce->begin(), nonce->end(), file.nonce.begin());
  auto sealed = aes_gcm_seal(*key, file.nonce, secret);
  // Wiped before the result is looked at, so the failure returns below are covered as well.
  wipe(*key);
  if (auto *failure = std::get_if<CipherFailure>(&sealed)) return "не удалось построить шифр: " + failure->text;
  if (std::holds_alternative<SealFailure>(sealed)) return std::string(kSealFailed);
  file.sealed = std::move(std::get<Bytes>(sealed));
  auto path = hello_key_file_path(data_folder, key_id);
  if (auto *error = std::get_if<std::string>(&path)) return *error;
  const auto &target = std::get<std::filesystem::path>(path);
  Bytes bytes = encode_hello_key_file(file);
  // Replaced whole: a failed write leaves the earlier file as it was.
  std::error_code ec =
      write_atomically(target, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), 0600);
  if (ec) return path_error(target.string(), ec.value());
  return std::nullopt;
}

// The two levels of optional mean different things. An outer nullopt says "go on and ask the
// user"; an outer value is the final answer, and an empty secret inside it becomes a null answer
// without a prompt.
std::optional<std::variant<std::optional<Bytes>, std::string>> hello_unlock_without_asking(
    const std::filesystem::path &data_folder, HelloProvider &provider, const std::string &key_id) {
  using Early = std::variant<std::optional<Bytes>, std::string>;
  auto path = hello_key_file_path(data_folder, key_id);
  if (auto *error = std::get_if<std::string>(&path)) return Early(*error);
  auto bytes = read_whole(std::get<std::filesystem::path>(path));
  if (!bytes) return Early(std::optional<Bytes>{}); // nothing enrolled: no prompt either
  if (!parse_hello_key_file(*bytes)) return Early(std::string(kHelloDamaged));
  // The keyring is asked last, after the file has proved present and well formed, so a missing or
  // damaged file costs no keyring call.
  if (!provider.enrolled(hello_credential_name(key_id))) return Early(std::optional<Bytes>{});
  return std::nullopt;
}

std::variant<std::optional<Bytes>, std::string> hello_unlock_secret(const std::filesystem::path &data_folder,
                                                                    HelloProvider &provider, const std::string &key_id) {
  auto path = hello_key_file_path(data_folder, key_id);
  if (auto *error = std::get_if<std::string>(&path)) return *error;
  // Read and parsed again although the check before the prompt did the same: the file may have
  // changed or gone while the dialog was open.
  auto bytes = read_whole(std::get<std::filesystem::path>(path));
  if (!bytes) return std::optional<Bytes>{}; // nothing enrolled: no prompt either
  auto file = parse_hello_key_file(*bytes);
  if (!file) return std::string(kHelloDamaged);
  // Passing false keeps the existing credential; a new one would yield a key that cannot open this
  // file.
  auto derived = derive_hello_key(provider, key_id, false);
  if (auto *error = std::get_if<std::string>(&derived)) return *error;
  auto &key = std::get<std::optional<Bytes>>(derived);
  if (!key) return std::optional<Bytes>{};
  auto opened = aes_gcm_open(*key, file->nonce, file->sealed);
  wipe(*key);
  if (auto *failure = std::get_if<CipherFailure>(&opened)) return "не удалось построить шифр: " + failure->text;
  // A tag that does not match arrives here as an empty optional, so a file sealed under another
  // key reads as "nothing to unlock" and not as an error.
  return std::move(std::get<std::optional<Bytes>>(opened));
}

std::optional<std::string> hello_remove_secret(const std::filesystem::path &data_folder, HelloProvider *provider,
                                               const std::string &key_id) {
  auto path = hello_key_file_path(data_folder, key_id);
  if (auto *error = std::get_if<std::string>(&path)) return *error;
  const auto &file = std::get<std::filesystem::path>(path);
  struct stat st;
  // lstat does not follow links, so a symbolic link is itself removed, even a dangling one. A
  // missing file is no error, but a failed unlink returns before the credential is touched.
  if (::lstat(file.c_str(), &st) == 0 && ::unlink(file.c_str()) != 0) return path_error(file.string(), errno);
  if (!provider) return std::nullopt;
  try {
    provider->remove(hello_credential_name(key_id));
  } catch (...) {
    // There may be no credential; the next enrolment replaces a left-over one.
  }
  return std::nullopt;
}

void install_hello_provider(std::shared_ptr<HelloProvider> provider, HelloAsk ask) {
  std::lock_guard lock(g_mutex);
  g_provider = std::move(provider);
  g_ask = std::move(ask);
}

std::shared_ptr<HelloProvider> installed_hello_provider() {
  std::lock_guard lock(g_mutex);
  return g_provider;
}

Answer hello_available_command(const Request &, Host &) {
  std::shared_ptr<HelloProvider> keep;
  HelloProvider *p = provider_or_null(keep);
  // An exception from the provider means unavailable, so the caller gets false and not an error.
  try {
    return Answer::of(p != nullptr && p->available());
  } catch (...) {
    return Answer::of(false);
  }
}

void hello_enroll_command(std::shared_ptr<const Request> r, Host &host, Responder respond) {
  std::string key_id = arg_text(*r, "keyId");
  // Shared, because the callbacks below are copied: they all point at one buffer, and a single
  // wipe clears it for each of them.
  auto secret = std::make_shared<Bytes>(arg_bytes(*r, "secret"));
  std::shared_ptr<HelloProvider> provider = installed_hello_provider();
  if (!provider) {
    wipe(*secret);
    return respond(Answer::fail(hello_error_text("недоступно")));
  }
  // Host is captured by reference through both hops, so it has to outlive an open dialog and the
  // queued pool work. A refusal wipes the secret before answering.
  ask_user(HelloPrompt::Enroll, [&host, provider, key_id, secret, respond](bool confirmed) {
    if (!confirmed) {
      wipe(*secret);
      return respond(Answer::fail(kNotConfirmed));
    }
    host.pool.spawn([&host, provider, key_id, secret, respond] {
      auto error = hello_protect_secret(host.paths.data, *provider, key_id, *secret);
      wipe(*secret);
      respond(error ? Answer::fail(*error) : Answer::null());
    });
  });
}

namespace {

// Only an absent secret becomes null; a present but empty one is still converted and returned as a
// value.
Answer unlock_answer(std::variant<std::optional<Bytes>, std::string> result) {
  if (auto *error = std::get_if<std::string>(&result)) return Answer::fail(*error);
  auto &secret = std::get<std::optional<Bytes>>(result);
  if (!secret) return Answer::null();
  Json answer = Json(*secret);
  // The answer holds its own copy by now, so the source buffer can be cleared.
  wipe(*secret);
  return Answer::of(std::move(answer));
}

} // namespace

void hello_unlock_command(std::shared_ptr<const Request> r, Host &host, Responder respond) {
  std::string key_id = arg_text(*r, "keyId");
  std::shared_ptr<HelloProvider> provider = installed_hello_provider();
  if (!provider) return respond(Answer::fail(hello_error_text("недоступно")));
  // The key file and the keyring first, on the pool: without anything to unlock nobody is asked.
  host.pool.spawn([&host, provider, key_id, respond] {
    // An early result is answered straight from the pool thread, without a trip to the main loop.
    if (auto early = hello_unlock_without_asking(host.paths.data, *provider, key_id)) return respond(unlock_answer(*early));
    // The dialog belongs to the main loop, so the work hops there to ask and back to the pool once
    // confirmed.
    host.main.post([&host, provider, key_id, respond] {
      ask_user(HelloPrompt::Unlock, [&host, provider, key_id, respond](bool confirmed) {
        // Declining an unlock answers null, whereas declining an enrolment is an error.
        if (!confirmed) return respond(Answer::null());
        host.pool.spawn([&host, provider, key_id, respond] {
          respond(unlock_answer(hello_unlock_secret(host.paths.data, *provider, key_id)));
        });
      });
    });
  });
}

Answer hello_remove_command(const Request &r, Host &host) {
  std::string key_id = arg_text(r, "keyId");
  std::shared_ptr<HelloProvider> keep;
  // May be null: the key file is then still deleted, and only the credential step is skipped.
  HelloProvider *p = provider_or_null(keep);
  auto error = hello_remove_secret(host.paths.data, p, key_id);
  return error ? Answer::fail(*error) : Answer::null();
}

} // namespace pernoka
