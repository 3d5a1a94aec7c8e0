// The web view's CORS allow-list: the page (origin "app://localhost") reads the answers of the
// servers it names here without those servers answering CORS, so a WebDAV server the user names in
// the settings works as it is. One host command, beside the grant table (same window and origin
// check as every command):
//   cors_allow_origins {origins: [text]} → the patterns now in force (a list of texts).
// The list replaces the previous one; an empty list clears it (WebKitGTK 2.50 keeps a host once
// allowed readable for the rest of the run all the same). Each origin is "https://host" or
// "https://host:port", nothing before or after; at most kMaxCorsOrigins of them.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "dispatcher.h"
#include "request.h"

namespace pernoka {

inline constexpr std::size_t kMaxCorsOrigins = 16;

// Applies the allow-list's patterns to the web view (run on the main thread).
using CorsAllowlistSink = std::function<void(const std::vector<std::string> &patterns)>;
void install_cors_allowlist_sink(CorsAllowlistSink sink);

// The web view's patterns for the given origins ("https://host/*", the host in lower case, duplicates
// once), or the error text naming the first refused entry. The web view compares a pattern's host
// without its port, so a pattern stands for every port of its host; the port is checked all the same.
std::variant<std::vector<std::string>, std::string> cors_patterns_for(const Json &origins);

Answer cors_allow_origins(const Request &request, Host &host);
void install_cors_allowlist_command(Dispatcher &dispatcher);

} // namespace pernoka
