// The four Hello commands: hello_available, hello_enroll {keyId, secret}, hello_unlock {keyId}
// and hello_remove {keyId}, over the platform's provider and the key files in the data folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "hello_provider.h"
#include "lib/dispatcher.h"

namespace pernoka {

// "ru.tovlo.pernoka.{keyId}"
std::string hello_credential_name(const std::string &key_id);

// Enrols: a new credential, the secret sealed under its key, the key file replaced whole.
// Answers nothing, or the error text.
std::optional<std::string> hello_protect_secret(const std::filesystem::path &data_folder, HelloProvider &provider,
                                                const std::string &key_id, const Bytes &secret);
// The secret; nothing when there is nothing to give (no file, not confirmed, no longer opens);
// or the error text.
std::variant<std::optional<Bytes>, std::string> hello_unlock_secret(const std::filesystem::path &data_folder,
                                                                    HelloProvider &provider, const std::string &key_id);
// Deletes the key file, then the credential (whose failure is ignored).
// Without a provider only the file goes.
std::optional<std::string> hello_remove_secret(const std::filesystem::path &data_folder, HelloProvider *provider,
                                               const std::string &key_id);

// The platform's provider, installed once at start-up; without one Hello is unavailable.
void install_hello_provider(std::shared_ptr<HelloProvider> provider);
std::shared_ptr<HelloProvider> installed_hello_provider();

// The command bodies (run on the pool: the confirmation may stay open for long).
Answer hello_available_command(const Request &request, Host &host);
Answer hello_enroll_command(const Request &request, Host &host);
Answer hello_unlock_command(const Request &request, Host &host);
Answer hello_remove_command(const Request &request, Host &host);

} // namespace pernoka
