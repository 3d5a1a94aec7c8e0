#include "dispatcher.h"

#include <exception>
#include <memory>

#include "args.h"
#include "task_pool.h"

namespace pernoka {

void Dispatcher::add(const std::string &name, RunMode mode, CommandBody body) {
  table_[name] = CommandEntry{mode, std::move(body), {}};
}

void Dispatcher::require_args(const std::string &name, std::vector<ArgRule> args) {
  auto it = table_.find(name);
  if (it != table_.end()) it->second.args = std::move(args);
}

const CommandEntry *Dispatcher::find(const std::string &name) const {
  auto it = table_.find(name);
  return it == table_.end() ? nullptr : &it->second;
}

Answer Dispatcher::run(const CommandBody &body, const Request &request, Host &host) {
  try {
    return body(request, host);
  } catch (const ArgumentError &e) {
    return Answer::fail(e.what());
  } catch (const std::exception &e) {
    return Answer::fail(e.what());
  }
}

Answer Dispatcher::run(const CommandEntry &entry, const Request &request, Host &host) {
  if (request.args_refused) return Answer::fail(*request.args_refused);
  try {
    for (const ArgRule &a : entry.args) {
      switch (a.type) {
        case ArgType::Text: (void)arg_text(request, a.key); break;
        case ArgType::ByteList: (void)arg_bytes(request, a.key); break;
        case ArgType::Present: (void)arg_value(request, a.key); break;
      }
    }
  } catch (const ArgumentError &e) {
    return Answer::fail(e.what());
  }
  return run(entry.body, request, host);
}

bool Dispatcher::dispatch_command(Request request, Responder respond) const {
  const CommandEntry *entry = find(request.command);
  if (!entry) return false;
  if (entry->mode == RunMode::Main) {
    respond(run(*entry, request, host_));
    return true;
  }
  auto shared = std::make_shared<Request>(std::move(request));
  Host &host = host_;
  host_.pool.spawn([shared, entry = *entry, respond = std::move(respond), &host] {
    respond(run(entry, *shared, host));
  });
  return true;
}

} // namespace pernoka
