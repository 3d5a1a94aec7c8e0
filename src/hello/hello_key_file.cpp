/*
 * Maps a key id to its file path, preparing the folder on the way, and converts between the file's
 * bytes and its nonce and sealed parts. Asking for a path therefore touches the disk, even for a
 * read.
 */
#include "hello_key_file.h"

#include <cerrno>
#include <sys/stat.h>

#include "lib/os_error.h"

namespace pernoka {

// Two hex digits per byte keep separators and dots in an id out of the path, and different ids get
// different names: ".." becomes "2e2e.bin".
std::string hello_key_file_name(const std::string &key_id) {
  static const char digits[] = "0123456789abcdef";
  std::string name;
  for (unsigned char c : key_id) {
    name += digits[c >> 4];
    name += digits[c & 15];
  }
  return name + ".bin";
}

std::variant<std::filesystem::path, std::string> hello_key_file_path(const std::filesystem::path &data_folder,
                                                                    const std::string &key_id) {
  if (data_folder.empty()) return std::string("нет каталога данных приложения: путь не задан");
  const std::filesystem::path folder = data_folder / "hello";
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  if (ec) return path_error(folder.string(), ec.value());
  // An existing folder is fine, but another kind of file under that name is reported as ENOTDIR.
  if (::mkdir(folder.c_str(), 0700) != 0) {
    struct stat st;
    if (errno != EEXIST) return path_error(folder.string(), errno);
    if (::stat(folder.c_str(), &st) != 0) return path_error(folder.string(), errno);
    if (!S_ISDIR(st.st_mode)) return path_error(folder.string(), ENOTDIR);
  }
  // Only the user reads the key files, whoever made the folder.
  if (::chmod(folder.c_str(), 0700) != 0) return path_error(folder.string(), errno);
  return folder / hello_key_file_name(key_id);
}

std::optional<HelloKeyFile> parse_hello_key_file(const Bytes &bytes) {
  // At least 13 bytes are needed. Exactly 13 parses with an empty sealed part, which aes_gcm_open
  // later refuses as shorter than a tag.
  if (bytes.size() <= kHelloNonceSize || bytes[0] != kHelloFileVersion) return std::nullopt;
  HelloKeyFile file;
  std::copy_n(bytes.begin() + 1, kHelloNonceSize, file.nonce.begin());
  file.sealed.assign(bytes.begin() + 1 + kHelloNonceSize, bytes.end());
  return file;
}

Bytes encode_hello_key_file(const HelloKeyFile &file) {
  Bytes out{kHelloFileVersion};
  out.insert(out.end(), file.nonce.begin(), file.nonce.end());
  out.insert(out.end(), file.sealed.begin(), file.sealed.end());
  return out;
}

} // namespace pernoka
