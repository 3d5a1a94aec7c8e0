// The update endpoint and its answer. The endpoint template's "{{target}}", "{{arch}}" and
// "{{current_version}}" are replaced; the server answers 204 when there is nothing newer, or 200
// with the manifest:
//   {"version": "0.3.0", "notes": "…", "pub_date": "2026-05-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<minisign signature file>"}}}
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace pernoka {

struct UpdatePlatform {
  std::string url, signature;
};

struct UpdateManifest {
  std::string version, notes, pub_date;
  std::map<std::string, UpdatePlatform> platforms;
};

std::string update_endpoint(const std::string &endpoint_template, const std::string &target, const std::string &arch,
                            const std::string &current_version);
std::variant<UpdateManifest, std::string> parse_update_manifest(const std::string &body);
// "linux-x86_64" for this build.
std::string update_platform_key(const std::string &target, const std::string &arch);
// The machine's architecture as the release names use it ("x86_64", "aarch64", …).
std::string update_arch();
bool is_https_url(const std::string &url);

} // namespace pernoka
