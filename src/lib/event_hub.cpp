/*
 * Carries named events to one page sink through tasks posted to the main thread. An event that
 * needs a listener waits in held_ until listen releases it. One mutex guards the sink, the
 * listened names and the held events.
 */
#include "event_hub.h"

namespace pernoka {

void EventHub::attach(PageEvents *sink) {
  std::lock_guard lock(mutex_);
  sink_ = sink;
}

void EventHub::send(const std::string &name, Json payload) {
  main_.post([this, name, payload = std::move(payload)] {
    PageEvents *sink;
    {
      std::lock_guard lock(mutex_);
      // Read when the task runs, not when the event was sent. The copy lets deliver run unlocked,
      // so it may call back into the hub.
      sink = sink_;
    }
    if (sink) sink->deliver(name, payload);
  });
}

void EventHub::emit(const std::string &name, Json payload) { send(name, std::move(payload)); }

void EventHub::emit_when_listened(const std::string &name, Json payload) {
  {
    std::lock_guard lock(mutex_);
    if (!listened_.count(name)) {
      held_.emplace_back(name, std::move(payload));
      return;
    }
  }
  send(name, std::move(payload));
}

void EventHub::listen(const std::string &name) {
  std::vector<Json> ready;
  {
    std::lock_guard lock(mutex_);
    listened_.insert(name);
    for (auto it = held_.begin(); it != held_.end();) {
      if (it->first == name) {
        ready.push_back(std::move(it->second));
        it = held_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto &payload : ready) send(name, std::move(payload));
}

void EventHub::unlisten(const std::string &name) {
  std::lock_guard lock(mutex_);
  listened_.erase(name);
}

bool EventHub::listened(const std::string &name) const {
  std::lock_guard lock(mutex_);
  return listened_.count(name) > 0;
}

void EventHub::reset() {
  std::lock_guard lock(mutex_);
  // held_ is kept, so waiting events survive until the new page listens.
  listened_.clear();
}

} // namespace pernoka
