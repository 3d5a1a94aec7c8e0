// Host → page events. Knows which events the page listens for, so an event that must not be
// lost before the page subscribes ("pernoka://open-file" of the launch) waits for a listener.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host.h"

namespace pernoka {

inline constexpr const char *kEventOpenFile = "pernoka://open-file";
inline constexpr const char *kEventAuthCallback = "pernoka://auth-callback";
inline constexpr const char *kEventGlobalHotkey = "pernoka://global-hotkey";
inline constexpr const char *kEventQuickNote = "pernoka://quick-note";
inline constexpr const char *kEventWindowResized = "window://resized";

class EventHub {
 public:
  explicit EventHub(MainThread &main) : main_(main) {}
  // The platform's sink; until one is attached, events are dropped (held ones wait).
  void attach(PageEvents *sink);

  // Sends now (from any thread; delivered on the main thread).
  void emit(const std::string &name, Json payload);
  // Sends once the page listens for the event; at once when it already does.
  void emit_when_listened(const std::string &name, Json payload);

  void listen(const std::string &name);
  void unlisten(const std::string &name);
  bool listened(const std::string &name) const;
  // A new page document: nothing listens any more.
  void reset();

 private:
  void send(const std::string &name, Json payload);
  MainThread &main_;
  mutable std::mutex mutex_;
  PageEvents *sink_ = nullptr;
  std::set<std::string> listened_;
  std::vector<std::pair<std::string, Json>> held_;
};

} // namespace pernoka
