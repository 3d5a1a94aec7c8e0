#include "dispatcher.h"

#include <exception>
#include <memory>

#include "args.h"
#include "task_pool.h"

namespace pernoka {

void Dispatcher::add(const std::string &name, RunMode mode, CommandBody body) {
  table_[name] = CommandSpec{mode, std::move(body)};
}

const CommandSpec *Dispatcher::find(const std::string &name) const {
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

bool Dispatcher::dispatch(Request request, Responder respond) const {
  const CommandSpec *spec = find(request.command);
  if (!spec) return false;
  if (spec->mode == RunMode::Main) {
    respond(run(spec->body, request, host_));
    return true;
  }
  auto shared = std::make_shared<Request>(std::move(request));
  CommandBody body = spec->body;
  Host &host = host_;
  host_.pool.spawn([shared, body = std::move(body), respond = std::move(respond), &host] {
    respond(run(body, *shared, host));
  });
  return true;
}

} // namespace pernoka
