/*
 * Handles the texts of an update: fills in the endpoint address, reads the manifest, and compares
 * a signature's trusted comment with the offered release. The functions keep no state and do no
 * network or signature work. bundle_file_name supplies the name that check_signed_release expects
 * as file, and an empty name is refused there.
 */
#include "update_manifest.h"

#include <cctype>
#include <sys/utsname.h>

#include <nlohmann/json.hpp>

#include "path_header.h"

namespace pernoka {
namespace {

void replace_all(std::string &text, const std::string &from, const std::string &to) {
  // The search goes on behind the inserted text, so a value containing its own placeholder cannot
  // loop. from must not be empty, since an empty text is found at every position.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

std::string text_or_empty(const nlohmann::json &object, const char *key) {
  auto it = object.find(key);
  return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

} // namespace

std::string update_endpoint(const std::string &endpoint_template, const std::string &target, const std::string &arch,
                            const std::string &current_version) {
  std::string url = endpoint_template;
  replace_all(url, "{{target}}", target);
  replace_all(url, "{{arch}}", arch);
  replace_all(url, "{{current_version}}", current_version);
  return url;
}

std::variant<UpdateManifest, std::string> parse_update_manifest(const std::string &body) {
  const std::string unreadable = "ответ сервера обновлений не читается";
  // With false as third argument a syntax error gives a discarded value instead of an exception.
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return unreadable;
  // Only version is required. Other texts that are missing or not strings become empty, and
  // platform entries that are not objects are skipped, so a caller must expect an empty url or
  // signature.
  auto version = json.find("version");
  if (version == json.end() || !version->is_string()) return unreadable;
  UpdateManifest m;
  m.version = version->get<std::string>();
  m.notes = text_or_empty(json, "notes");
  m.pub_date = text_or_empty(json, "pub_date");
  auto platforms = json.find("platforms");
  if (platforms != json.end() && platforms->is_object()) {
    for (auto &[key, entry] : platforms->items()) {
      if (!entry.is_object()) continue;
      m.platforms[key] = UpdatePlatform{text_or_empty(entry, "url"), text_or_empty(entry, "signature")};
    }
  }
  return m;
}

std::string update_platform_key(const std::string &target, const std::string &arch) { return target + "-" + arch; }

std::string update_arch() {
  struct utsname u;
  if (::uname(&u) != 0) return "unknown";
  return u.machine;
}

bool is_https_url(const std::string &url) {
  // The scheme takes 8 characters, so 9 is the least with something behind it; upper case is
  // accepted in the scheme.
  if (url.size() < 9) return false;
  std::string scheme = url.substr(0, 8);
  for (auto &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://" && url.size() > 8;
}

} // namespace pernoka

namespace pernoka {

std::string bundle_file_name(const std::string &url) {
  std::size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  // The query is cut off before slashes are looked for, so "/d/app?x=/y" gives app and not y.
  std::size_t end = url.find_first_of("?#", start);
  if (end == std::string::npos) end = url.size();
  std::size_t path = url.find('/', start);
  // An address without a path, or with its first slash only in the query, names no file.
  if (path == std::string::npos || path >= end) return "";
  // The search runs backwards from the last character of the path; a path ending in a slash leaves
  // an empty segment.
  std::size_t slash = url.rfind('/', end - 1);
  std::string segment = url.substr(slash + 1, end - slash - 1);
  auto decoded = decode_path_header(segment);
  return decoded ? *decoded.value : "";
}

std::optional<std::string> trusted_comment_field(const std::string &comment, const std::string &key) {
  std::optional<std::string> found;
  const std::string head = key + ":";
  std::size_t start = 0;
  while (start < comment.size()) {
    std::size_t end = comment.find_first_of("\t ", start);
    if (end == std::string::npos) end = comment.size();
    std::string field = comment.substr(start, end - start);
    // The key must start the field and be followed by a colon: for "version", the field
    // "version:0.3.0" yields 0.3.0 and "myversion:1" is passed over. Two separators in a row make
    // an empty field, which matches nothing.
    if (field.compare(0, head.size(), head) == 0) {
      if (found) return std::nullopt; // named twice: which one was meant is unclear
      found = field.substr(head.size());
    }
    start = end + 1;
  }
  return found;
}

std::optional<std::string> check_signed_release(const std::string &comment, const std::string &version,
                                                const std::string &file) {
  auto signed_version = trusted_comment_field(comment, "version");
  // An optional without a value differs from every string, so a missing or repeated field is
  // refused like a wrong one.
  if (signed_version != version) {
    return "подпись выдана не для версии " + version + " (в подписи: " + signed_version.value_or("версии нет") + ")";
  }
  auto signed_file = trusted_comment_field(comment, "file");
  // Without the test for an empty name, a comment with a bare "file:" would match a bundle that
  // has no name.
  if (file.empty() || signed_file != file) {
    return "подпись выдана не для файла " + (file.empty() ? std::string("без имени") : file) + " (в подписи: " +
           signed_file.value_or("файла нет") + ")";
  }
  return std::nullopt;
}

} // namespace pernoka
