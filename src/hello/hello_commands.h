// The four Hello commands: hello_available, hello_enroll {keyId, secret}, hello_unlock {keyId}
// and hello_remove {keyId}, over the platform's provider and the key files in the data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "hello_confirm.h"
#include "hello_provider.h"
#include "lib/dispatcher.h"

namespace pernoka {

// "ru.tovlo.pernoka.{keyId}"
std::string hello_credential_name(const std::string &key_id);

// Enrols (the user has confirmed): a new credential, the secret sealed under its key, the key file
// replaced whole. Answers nothing, or the error text.
std::optional<std::string> hello_protect_secret(const std::filesystem::path &data_folder, HelloProvider &provider,
                                                const std::string &key_id, const Bytes &secret);
// Before an unlock is confirmed: the answer when there is nothing to ask the user about (no key
// file or no credential: nothing; a damaged key file: its error text), or none when the user is to
// be asked.
std::optional<std::variant<std::optional<Bytes>, std::string>> hello_unlock_without_asking(
    const std::filesystem::path &data_folder, HelloProvider &provider, const std::string &key_id);
// Unlocks (the user has confirmed): the secret; nothing when there is nothing to give (no file,
// no credential, no longer opens); or the error text.
std::variant<std::optional<Bytes>, std::string> hello_unlock_secret(const std::filesystem::path &data_folder,
                                                                    HelloProvider &provider, const std::string &key_id);
// Deletes the key file, then the credential (whose failure is ignored).
// Without a provider only the file goes.
std::optional<std::string> hello_remove_secret(const std::filesystem::path &data_folder, HelloProvider *provider,
                                               const std::string &key_id);

// The platform's provider and the user's confirmation, installed once at start-up; without a
// provider Hello is unavailable, without a confirmation nothing is ever confirmed.
void install_hello_provider(std::shared_ptr<HelloProvider> provider, HelloAsk ask = nullptr);
std::shared_ptr<HelloProvider> installed_hello_provider();

// hello_available and hello_remove run on the pool (the keyring may be slow to answer).
Answer hello_available_command(const Request &request, Host &host);
Answer hello_remove_command(const Request &request, Host &host);
// hello_enroll and hello_unlock are later commands: the confirmation is asked on the main loop,
// the keyring and the key file are worked on the pool, and no thread waits for the user.
void hello_enroll_command(std::shared_ptr<const Request> request, Host &host, Responder respond);
void hello_unlock_command(std::shared_ptr<const Request> request, Host &host, Responder respond);

} // namespace pernoka
