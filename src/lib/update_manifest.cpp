#include "update_manifest.h"

#include <cctype>
#include <sys/utsname.h>

#include <nlohmann/json.hpp>

namespace pernoka {
namespace {

void replace_all(std::string &text, const std::string &from, const std::string &to) {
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
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return unreadable;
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
  if (url.size() < 9) return false;
  std::string scheme = url.substr(0, 8);
  for (auto &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https://" && url.size() > 8;
}

} // namespace pernoka
