/*
 * Holds links until they are taken and announces new ones: the router shows the window, appends
 * under the list's lock, then emits one event for each link that append reports as added, after
 * the lock is released.
 */
#include "pending_links.h"

#include <algorithm>

#include "event_hub.h"

namespace pernoka {

std::vector<std::string> PendingLinks::append(const std::vector<std::string> &links) {
  std::vector<std::string> added;
  std::lock_guard lock(mutex_);
  for (const std::string &link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) continue;
    links_.push_back(link);
    added.push_back(link);
  }
  // With 16 links held and 2 added the size is 18, so the first 2 are erased. A link erased here
  // can still be in the returned list.
  if (links_.size() > kCap) links_.erase(links_.begin(), links_.end() - static_cast<std::ptrdiff_t>(kCap));
  return added;
}

std::vector<std::string> PendingLinks::take() {
  std::vector<std::string> out;
  std::lock_guard lock(mutex_);
  out.swap(links_);
  return out;
}

PendingLinks &pending_links() {
  static PendingLinks links;
  return links;
}

void route_scheme_links(Host &host, PendingLinks &pending, const std::vector<std::string> &links) {
  if (links.empty()) return;
  host.show_main_window();
  for (const std::string &link : pending.append(links)) host.events.emit(kEventAuthCallback, Json(link));
}

void route_scheme_links(Host &host, const std::vector<std::string> &links) {
  route_scheme_links(host, pending_links(), links);
}

} // namespace pernoka
