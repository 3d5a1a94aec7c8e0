/*
 * Looks a command up by name and gets it answered in one of three ways: inline, through a body
 * that keeps the responder for later, or on a pool task. In each mode the entry's argument rules
 * are checked before its body runs, and a std::exception thrown by the body becomes a failed
 * answer. The table has no lock of its own. Names are added first, then given their argument
 * rules, then dispatched.
 */
#include "dispatcher.h"

#include <atomic>
#include <exception>
#include <memory>

#include "args.h"
#include "task_pool.h"

namespace pernoka {

void Dispatcher::add(const std::string &name, RunMode mode, CommandBody body) {
  // A second add under the same name replaces the whole entry, including its argument rules, so
  // require_args has to follow add.
  table_[name] = CommandEntry{mode, std::move(body), {}};
}

void Dispatcher::add_later(const std::string &name, LaterBody body) {
  table_[name] = CommandEntry{RunMode::Later, nullptr, {}, std::move(body)};
}

Responder answer_once(Responder respond) {
  // Copies of the responder share this flag through the pointer. With exchange, only the first
  // caller sees false, even if two threads answer at the same moment.
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [respond = std::move(respond), answered](Answer answer) {
    if (!answered->exchange(true)) respond(std::move(answer));
  };
}

void Dispatcher::require_args(const std::string &name, std::vector<ArgRule> args) {
  auto it = table_.find(name);
  // A name that was not added is ignored, and no entry is created for it.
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

namespace {

// The argument error of a request, or nothing when its arguments are as the entry requires.
std::optional<std::string> argument_error(const CommandEntry &entry, const Request &request) {
  if (request.args_refused) return *request.args_refused;
  try {
    // The readers are called only for what they throw. Rules run in order, so the first one that
    // fails supplies the error text.
    for (const ArgRule &a : entry.args) {
      switch (a.type) {
        case ArgType::Text: (void)arg_text(request, a.key); break;
        case ArgType::ByteList: (void)arg_bytes(request, a.key); break;
        case ArgType::Present: (void)arg_value(request, a.key); break;
      }
    }
  } catch (const ArgumentError &e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

} // namespace

Answer Dispatcher::run(const CommandEntry &entry, const Request &request, Host &host) {
  if (auto error = argument_error(entry, request)) return Answer::fail(*error);
  return run(entry.body, request, host);
}

void Dispatcher::start_later(const CommandEntry &entry, std::shared_ptr<const Request> request, Host &host,
                             Responder respond) {
  Responder once = answer_once(std::move(respond));
  if (auto error = argument_error(entry, *request)) {
    once(Answer::fail(*error));
    return;
  }
  try {
    // The body gets a copy of once. If it answers and then throws, the answer in the catch below
    // finds the flag set and is dropped.
    entry.later(std::move(request), host, once);
  } catch (const std::exception &e) {
    once(Answer::fail(e.what()));
  }
}

bool Dispatcher::dispatch_command(Request request, Responder respond) const {
  const CommandEntry *entry = find(request.command);
  if (!entry) return false;
  if (entry->mode == RunMode::Main) {
    respond(run(*entry, request, host_));
    return true;
  }
  if (entry->mode == RunMode::Later) {
    start_later(*entry, std::make_shared<const Request>(std::move(request)), host_, std::move(respond));
    return true;
  }
  auto shared = std::make_shared<Request>(std::move(request));
  Host &host = host_;
  // The task owns the request and a copy of the entry, so it needs neither this call's locals nor
  // the table. The host is held by reference and must outlive the task.
  host_.pool.spawn([shared, entry = *entry, respond = std::move(respond), &host] {
    respond(run(entry, *shared, host));
  });
  return true;
}

} // namespace pernoka
