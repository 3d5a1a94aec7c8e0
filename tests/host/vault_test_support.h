// Helpers of the vault and file-system tests: requests as the page sends them, one answer awaited
// (while the fake main thread runs what a body posts to it), files on a real temporary folder, and
// running a check in a child process (for limits and mounts that must not touch the test runner).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes.h"
#include "lib/dispatcher.h"
#include "lib/facilities.h"

namespace pernoka::test {

inline Request json_request(const std::string &command, const Json &args) {
  std::string body = args.dump();
  return make_request(command, {{"Content-Type", "application/json"}}, Bytes(body.begin(), body.end()));
}

inline Request raw_request(const std::string &command, std::map<std::string, std::string> headers, const std::string &body) {
  headers["Content-Type"] = "application/octet-stream";
  return make_request(command, std::move(headers), Bytes(body.begin(), body.end()));
}

// Waits for the answer, running the fake main thread's queue meanwhile.
inline Answer await_answer(FakeMainThread &main, std::future<Answer> answer) {
  while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) main.drain();
  return answer.get();
}

inline Answer call(Dispatcher &d, FakeMainThread &main, Request r) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  EXPECT_TRUE(d.dispatch_command(std::move(r), [promise](Answer a) { promise->set_value(std::move(a)); }));
  return await_answer(main, std::move(answer));
}

inline Answer call(Facilities &f, FakeMainThread &main, Request r) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  f.dispatch(std::move(r), Caller{"main", true}, [promise](Answer a) { promise->set_value(std::move(a)); });
  return await_answer(main, std::move(answer));
}

inline std::string error_of(const Answer &a) { return a.ok() ? "(no error)" : a.error; }

inline std::string bytes_text(const Bytes &b) { return std::string(b.begin(), b.end()); }

inline void write_text(const std::filesystem::path &p, const std::string &text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names in a folder that look like temporary files of a write.
inline std::vector<std::string> temporaries_in(const std::filesystem::path &folder) {
  std::vector<std::string> out;
  for (const auto &e : std::filesystem::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) out.push_back(n);
  }
  return out;
}

// Runs check in a child process; answers what it reported ("" means it passed).
template <class F>
std::string in_child(F check) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    std::string report = check();
    (void)!::write(pipe_fds[1], report.data(), report.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string report;
  char buf[512];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child ended abnormally: " + report;
  return report;
}

} // namespace pernoka::test
