/*
 * Picks links of the own scheme out of launch arguments and brings them to the link router by
 * three routes: straight from the arguments, from the recorded launch link, and through the
 * new-url event. DeepLinks guards its link and its listeners with one mutex. set_launch has to run
 * before hand_off_launch, which reads the recorded link once.
 */
#include "links.h"

#include <cctype>

#include "file_args.h"
#include "pending_links.h"

namespace pernoka {
namespace {

constexpr std::string_view kScheme = "pernoka";
constexpr std::string_view kPrefix = "pernoka://";

// An absolute URL as text: a scheme (a letter, then letters, digits, "+", "-" or "."), a colon and
// at least one more character, with no blank or control character anywhere.
bool is_url(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  // The cast matters: the ctype functions are undefined for negative values, which a plain char
  // holding a non-ASCII byte can have.
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// A URL of the own scheme, in any letter case.
bool is_scheme_url(std::string_view text) {
  // The first colon at index 7 proves that the scheme has exactly seven characters, so the loop
  // below stays inside the text.
  if (!is_url(text) || text.find(':') != kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  }
  return true;
}

} // namespace

bool is_scheme_link(std::string_view arg) {
  if (arg.size() <= kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(arg[i])) != kPrefix[i]) return false;
  }
  // A blank, a line break or a control byte makes it no URL: such a text never reaches the page.
  return is_scheme_url(arg);
}

std::vector<std::string> find_scheme_link(const LaunchArgs &args) {
  std::vector<std::string> links;
  for (const std::string &arg : args) {
    if (is_scheme_link(arg)) links.push_back(arg);
  }
  return links;
}

void DeepLinks::set_launch(const LaunchArgs &args) {
  std::lock_guard lock(mutex_);
  current_.clear();
  if (args.size() != 2 || !is_scheme_url(args[1])) return;
  std::string text = args[1];
  // Only the seven scheme letters are overwritten, the rest keeps its case: "PERNOKA:Note" becomes
  // "pernoka:Note".
  for (std::size_t i = 0; i < kScheme.size(); ++i) text[i] = kScheme[i];
  current_.push_back(std::move(text));
}

std::optional<std::vector<std::string>> DeepLinks::current() const {
  std::lock_guard lock(mutex_);
  if (current_.empty()) return std::nullopt;
  return current_;
}

void DeepLinks::listen(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void DeepLinks::emit_new_urls(const std::vector<std::string> &urls) const {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    // The listeners are copied under the lock and called after it is released, so one that calls
    // back into this object does not deadlock.
    listeners = listeners_;
  }
  std::string payload = Json(urls).dump();
  for (const Listener &l : listeners) l(payload);
}

DeepLinks &deep_links() {
  static DeepLinks links;
  return links;
}

void install_deep_link_facility(Facilities &facilities) {
  facilities.add("plugin:deep-link|get_current", RunMode::Main, [](const Request &, Host &) {
    auto current = deep_links().current();
    return current ? Answer::of(*current) : Answer::null();
  });
}

void on_scheme_link_event(Host &host, const std::string &payload) {
  // With exceptions turned off, broken JSON gives a discarded value, which is no array and ends at
  // the next line.
  Json parsed = Json::parse(payload, nullptr, false);
  if (!parsed.is_array()) return;
  std::vector<std::string> links;
  for (const Json &url : parsed) {
    // One bad element drops the whole event, as nothing is routed before the loop ends.
    if (!url.is_string() || !is_url(url.get<std::string>())) return;
    links.push_back(url.get<std::string>());
  }
  route_scheme_links(host, links);
}

void hand_off_launch(Host &host, const LaunchArgs &args) {
  open_file_arguments(host, opened_files(), args, Delivery::WhenListened);
  route_scheme_links(host, find_scheme_link(args));
  // This also covers forms without slashes, such as "pernoka:note", which find_scheme_link passes
  // over.
  if (auto current = deep_links().current()) route_scheme_links(host, *current);
  // The lambda keeps a reference to the host and DeepLinks has no way to unsubscribe, so the host
  // must outlive the last event.
  deep_links().listen([&host](const std::string &payload) { on_scheme_link_event(host, payload); });
}

void on_second_instance(Host &host, const LaunchArgs &args, const std::string &cwd) {
  host.show_main_window();
  open_file_arguments(host, opened_files(), args, Delivery::AtOnce, cwd);
  route_scheme_links(host, find_scheme_link(args));
}

} // namespace pernoka
