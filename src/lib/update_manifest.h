// The update endpoint and its answer. The endpoint template's "{{target}}", "{{arch}}" and
// "{{current_version}}" are replaced; the server answers 204 when there is nothing newer, or 200
// with the manifest:
//   {"version": "0.3.0", "notes": "…", "pub_date": "2026-05-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<minisign signature file>"}}}
// The signature's trusted comment binds the release: "version:{version}" and "file:{bundle file
// name}" among its fields, e.g. "timestamp:1780000000\tfile:pernoka-desktop\tversion:0.3.0".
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

// The bundle's file name in its URL: the last segment of the path, percent-decoded (no query or
// fragment); empty when there is none.
std::string bundle_file_name(const std::string &url);
// The value of a field "{key}:{value}" of a signature's trusted comment (fields apart by tabs or
// blanks, as minisign writes "timestamp:… file:…"); nothing when the field is missing or repeated.
std::optional<std::string> trusted_comment_field(const std::string &comment, const std::string &key);
// Whether the trusted comment names exactly the offered version and bundle file; nothing when it
// does, else the reason. An older bundle signed for its own version cannot pass for a newer one.
std::optional<std::string> check_signed_release(const std::string &comment, const std::string &version,
                                                const std::string &file);

} // namespace pernoka
