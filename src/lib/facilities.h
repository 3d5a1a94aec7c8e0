// Facility commands of the page ("plugin:fs|read_file", …): checked against the grant table
// before anything runs, then handed to the facility that registered the command.
#pragma once

#include <map>
#include <string>

#include "app_context.h"
#include "dispatcher.h"

namespace pernoka {

// Who sent a request, as the platform established it.
struct Caller {
  std::string window_label; // "main" for the main web view; anything else gets no grants
  bool local = false;       // the page was served from the embedded assets
};

class Facilities {
 public:
  Facilities(Host &host, const GrantTable &grants) : host_(host), grants_(grants) {}

  void add(const std::string &key, RunMode mode, CommandBody body);
  void add_later(const std::string &key, LaterBody body);
  bool has(const std::string &key) const { return table_.count(key) > 0; }

  // Refuses what the grant table does not allow (nothing runs); answers exactly once.
  void dispatch(Request request, const Caller &caller, Responder respond) const;

  static std::string refusal(const std::string &key) { return "команда " + key + " не разрешена"; }

 private:
  Host &host_;
  const GrantTable &grants_;
  std::map<std::string, CommandEntry> table_;
};

} // namespace pernoka
