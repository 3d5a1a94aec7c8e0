/*
 * Answers a facility command after a grant check and a table lookup. Bodies run through
 * Dispatcher's static functions, so argument checks and exceptions are treated as they are there.
 */
#include "facilities.h"

#include <memory>

#include "task_pool.h"

namespace pernoka {

void Facilities::add(const std::string &key, RunMode mode, CommandBody body) {
  table_[key] = CommandEntry{mode, std::move(body), {}};
}

void Facilities::add_later(const std::string &key, LaterBody body) {
  table_[key] = CommandEntry{RunMode::Later, nullptr, {}, std::move(body)};
}

void Facilities::dispatch(Request request, const Caller &caller, Responder respond) const {
  // Checked before the lookup, so a command without a grant gets the same refusal whether or not
  // it is registered.
  if (!grants_.allows(request.command, caller.window_label, caller.local)) {
    respond(Answer::fail(refusal(request.command)));
    return;
  }
  auto it = table_.find(request.command);
  if (it == table_.end()) {
    respond(Answer::fail("команда " + request.command + " недоступна в этой сборке"));
    return;
  }
  const CommandEntry &entry = it->second;
  if (entry.mode == RunMode::Main) {
    respond(Dispatcher::run(entry, request, host_));
    return;
  }
  if (entry.mode == RunMode::Later) {
    Dispatcher::start_later(entry, std::make_shared<const Request>(std::move(request)), host_, std::move(respond));
    return;
  }
  auto shared = std::make_shared<Request>(std::move(request));
  Host &host = host_;
  // The entry is captured by value, so the task does not depend on table_ while it runs.
  host_.pool.spawn([shared, entry, respond = std::move(respond), &host] {
    respond(Dispatcher::run(entry, *shared, host));
  });
}

} // namespace pernoka
