// Links of the application's own scheme ("pernoka://…") in launch arguments, the deep-link
// facility that reports the link a launch was started with, and the hand-offs of a launch's
// files and links to the page (at start-up and for a second launch).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facilities.h"
#include "host.h"
#include "launch_args.h"

namespace pernoka {

inline constexpr const char *kDeepLinkNewUrl = "deep-link://new-url";

// Longer than 10 bytes, the first 10 bytes read "pernoka://" with ASCII letters lower-cased, and a
// URL as text: no blank, line break or other control byte anywhere.
bool is_scheme_link(std::string_view arg);
// Each own-scheme link among the arguments (the program path included), in order, unchanged.
std::vector<std::string> find_scheme_link(const LaunchArgs &args);

// The deep-link facility: the links this process was started with, and its "new-url" event.
class DeepLinks {
 public:
  using Listener = std::function<void(const std::string &payload)>;

  // Records the launch link: the one argument after the program path, when it is the only one
  // and a URL of the "pernoka" scheme; kept in its text form (the scheme in lower case).
  void set_launch(const LaunchArgs &args);
  // The links the application was started with; nothing when there are none.
  std::optional<std::vector<std::string>> current() const;

  // Subscribes to "deep-link://new-url"; the payload is a JSON array of URL texts.
  void listen(Listener listener);
  // Delivers one "new-url" event to every listener.
  void emit_new_urls(const std::vector<std::string> &urls) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> current_;
  std::vector<Listener> listeners_;
};

// The process-wide deep-link facility.
DeepLinks &deep_links();

// The facility's page command "plugin:deep-link|get_current": the launch links, or null.
void install_deep_link_facility(Facilities &facilities);

// The listener of "deep-link://new-url": a payload that is a JSON array of URL texts goes to the
// link router; anything else is ignored.
void on_scheme_link_event(Host &host, const std::string &payload);

// Steps 3 to 6 of the set-up hook: the launch's files (held until the page listens), its
// own-scheme links, the deep-link facility's current links, and the listener subscription.
void hand_off_launch(Host &host, const LaunchArgs &args);

// A second launch handed over by the single-instance service: the window comes forward, its
// files (resolved against its own working folder) and links reach the page at once.
void on_second_instance(Host &host, const LaunchArgs &args, const std::string &cwd);

} // namespace pernoka
