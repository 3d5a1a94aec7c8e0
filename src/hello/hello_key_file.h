// The Hello key file: {data}/hello/{hex of the key id's UTF-8 bytes}.bin holding the format byte 1,
// a 12-byte nonce and the AES-256-GCM ciphertext of the secret with its 16-byte tag.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "lib/request.h"

namespace pernoka {

inline constexpr std::uint8_t kHelloFileVersion = 1;
inline constexpr std::size_t kHelloNonceSize = 12;
inline constexpr const char *kHelloDamaged = "файл ключа Windows Hello повреждён";

// "7661756c74.bin" for "vault".
std::string hello_key_file_name(const std::string &key_id);
// The file's path below the data folder, creating the "hello" folder (0700) when missing; or the
// error text.
std::variant<std::filesystem::path, std::string> hello_key_file_path(const std::filesystem::path &data_folder,
                                                                    const std::string &key_id);

struct HelloKeyFile {
  std::array<std::uint8_t, kHelloNonceSize> nonce{};
  Bytes sealed; // ciphertext followed by the tag
};

// The file's bytes; nothing when it is too short or of another format.
std::optional<HelloKeyFile> parse_hello_key_file(const Bytes &bytes);
Bytes encode_hello_key_file(const HelloKeyFile &file);

} // namespace pernoka
