// The page's own commands of the host: one table from name to run mode and body.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "request.h"

namespace pernoka {

enum class RunMode {
  Main, // synchronously on the main thread
  Task, // as a task of the async pool, answering when the body ends
  Later, // started on the main thread, answering when what it waits for completes
};

// A body answers a value or its error text; an ArgumentError it throws while reading its
// arguments becomes the argument error of the request (the body did not run past it).
using CommandBody = std::function<Answer(const Request &, Host &)>;

// A body that answers later: it starts on the main thread and calls its responder once, when the
// work it waits for completes (the user's answer to a dialog, a print job), so no thread is held
// while it waits. Blocking work of its own (file writes) it hands to the pool.
using LaterBody = std::function<void(std::shared_ptr<const Request>, Host &, Responder)>;

// The type of one page argument, checked before the body runs.
enum class ArgType { Text, ByteList, Present };

struct ArgRule {
  const char *key;
  ArgType type;
};

struct CommandEntry {
  RunMode mode;
  CommandBody body;
  std::vector<ArgRule> args; // JSON arguments the command requires
  LaterBody later;           // RunMode::Later
};

// A responder that passes on only the first answer.
Responder answer_once(Responder respond);

class Dispatcher {
 public:
  explicit Dispatcher(Host &host) : host_(host) {}

  void add(const std::string &name, RunMode mode, CommandBody body);
  void add_later(const std::string &name, LaterBody body);
  // The JSON arguments a command requires: a request without them, or with a value of another
  // type, gets the argument error and its body never runs.
  void require_args(const std::string &name, std::vector<ArgRule> args);
  bool has(const std::string &name) const { return table_.count(name) > 0; }
  const CommandEntry *find(const std::string &name) const;

  // true when the name is one of the table's (exact, case-sensitive), after answering or after
  // starting the task that will answer; false leaves the request to the framework.
  bool dispatch_command(Request request, Responder respond) const;

  // Runs a body and turns argument errors and exceptions into the one error answer.
  static Answer run(const CommandBody &body, const Request &request, Host &host);
  static Answer run(const CommandEntry &entry, const Request &request, Host &host);
  // Checks the arguments and starts a later body on this (the main) thread; an argument error or
  // an exception it throws becomes the answer, unless it answered already.
  static void start_later(const CommandEntry &entry, std::shared_ptr<const Request> request, Host &host,
                          Responder respond);

 private:
  Host &host_;
  std::map<std::string, CommandEntry> table_;
};

} // namespace pernoka
