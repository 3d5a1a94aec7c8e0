/*
 * Turns the page's list of server origins into web view patterns and hands them to an installed
 * sink. The command checks the argument's shape, cors_patterns_for checks and converts the
 * entries, and only a fully accepted list reaches the sink, so one bad entry leaves the list in
 * force unchanged. The sink is shared process-wide under a mutex and must be installed before the
 * command can succeed.
 */
#include "cors_allowlist.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "args.h"

namespace pernoka {
namespace {

std::mutex g_mutex;
CorsAllowlistSink g_sink;

constexpr std::size_t kMaxHostLength = 253;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }
bool is_name_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || c == '-'; }

// A DNS name or an IPv4 address: labels of letters, digits and "-", none empty.
bool valid_name(const std::string &host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (is_name_char(c)) {
      ++label;
    } else {
      return false;
    }
  }
  // Zero here means the name ended in a dot, so "example.org." is refused just as "a..b" is in the
  // loop.
  return label > 0;
}

// "[…]" with hexadecimal digits, ":" and "." inside (an IPv6 address, as a URL writes it).
bool valid_bracketed(const std::string &host) {
  // The shortest form that passes is "[::]", four characters.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  bool colon = false;
  for (std::size_t i = 1; i + 1 < host.size(); ++i) {
    char c = host[i];
    if (c == ':') colon = true;
    else if (!is_hex(c) && c != '.') return false;
  }
  return colon;
}

// The pattern of one origin, or nothing when it is not "https://host[:port]".
std::optional<std::string> pattern_of(const std::string &origin) {
  std::string text;
  text.reserve(origin.size());
  for (char c : origin) text.push_back(lower(c));
  const std::string scheme = "https://";
  if (text.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
  std::string rest = text.substr(scheme.size());
  std::string host = rest, port;
  std::size_t colon = rest.rfind(':');
  // A last colon with a "]" after it belongs to the IPv6 address: "[::1]" has no port, while
  // "[::1]:8443" splits into "[::1]" and "8443".
  if (colon != std::string::npos && rest.find(']', colon) == std::string::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    // At most five digits, so std::stoul can neither throw nor overflow; 99999 gets through here
    // and is refused by the range check below.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), is_digit)) return std::nullopt;
    unsigned long n = std::stoul(port);
    if (n == 0 || n > 65535) return std::nullopt;
  }
  // Also refuses a path, query or user name, since "/", "?" and "@" are in neither host form.
  if (!valid_name(host) && !valid_bracketed(host)) return std::nullopt;
  // The web view matches a pattern's host without the port: the pattern names the host alone.
  return scheme + host + "/*";
}

} // namespace

void install_cors_allowlist_sink(CorsAllowlistSink sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

std::variant<std::vector<std::string>, std::string> cors_patterns_for(const Json &origins) {
  if (origins.size() > kMaxCorsOrigins) {
    return "слишком много серверов: " + std::to_string(origins.size()) + " (не больше " +
           std::to_string(kMaxCorsOrigins) + ")";
  }
  std::vector<std::string> patterns;
  for (const Json &origin : origins) {
    auto pattern = pattern_of(origin.get<std::string>());
    if (!pattern) return "недопустимый адрес сервера: " + origin.get<std::string>() + " (нужен вид https://сервер[:порт])";
    // The hosts "A.example:8443" and "a.example" give the same pattern, which is kept once, at its
    // first position.
    if (std::find(patterns.begin(), patterns.end(), *pattern) == patterns.end()) patterns.push_back(*pattern);
  }
  return patterns;
}

Answer cors_allow_origins(const Request &r, Host &) {
  const Json &origins = arg_value(r, "origins");
  if (!origins.is_array() || !std::all_of(origins.begin(), origins.end(), [](const Json &o) { return o.is_string(); })) {
    throw ArgumentError("invalid args `origins` for command `" + r.command + "`: expected a sequence of strings");
  }
  auto patterns = cors_patterns_for(origins);
  if (auto *error = std::get_if<std::string>(&patterns)) return Answer::fail(*error);
  auto &list = std::get<std::vector<std::string>>(patterns);
  // Held while the sink runs, so a sink must not call install_cors_allowlist_sink: the mutex is
  // not recursive.
  std::lock_guard lock(g_mutex);
  if (!g_sink) return Answer::fail("окно приложения ещё не открыто");
  g_sink(list);
  return Answer::of(list);
}

void install_cors_allowlist_command(Dispatcher &d) {
  d.add("cors_allow_origins", RunMode::Main, cors_allow_origins); // sets the web view's list
  d.require_args("cors_allow_origins", {{"origins", ArgType::Present}});
}

} // namespace pernoka
