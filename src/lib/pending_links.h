// Own-scheme links not yet taken by the page, and the router that announces them. Link texts can
// carry sign-in tokens: they are never logged, and the list is small and short-lived.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "host.h"

namespace pernoka {

class PendingLinks {
 public:
  static constexpr std::size_t kCap = 16;

  // Appends the links in order and answers the ones actually added: a link equal to one already
  // pending is dropped (a cold start reports its link twice), and past the cap the oldest go.
  std::vector<std::string> append(const std::vector<std::string> &links);
  // Empties the list in one step, answering its links oldest first.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> links_;
};

// The process-wide list.
PendingLinks &pending_links();

// Shows the main window, records the links and announces each newly recorded one to the page as
// "pernoka://auth-callback"; an empty list does nothing.
void route_scheme_links(Host &host, PendingLinks &pending, const std::vector<std::string> &links);
void route_scheme_links(Host &host, const std::vector<std::string> &links);

} // namespace pernoka
