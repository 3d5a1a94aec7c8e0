/*
 * Exercises the path of a host command: make_request turns headers and a body into a Request, the
 * Dispatcher checks its arguments, runs it in its registered mode and passes one Answer to the
 * callback. The fixture installs the real commands over a fake host, and single tests replace some
 * with stubs. Work for the window is queued on the fake main thread and takes effect only when a
 * test drains it. The window gate and the launch arguments, which decide whether the window
 * appears at all, are checked here too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "fakes.h"
#include "lib/command_table.h"
#include "lib/dispatcher.h"
#include "lib/launch_args.h"
#include "vault/vault_commands.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::TempDir;

// Builds the request from serialised text, so the body passes through the same parsing as a real
// call.
Request json_request(const std::string &command, const Json &args) {
  std::string body = args.dump();
  return make_request(command, {{"Content-Type", "application/json"}}, Bytes(body.begin(), body.end()));
}

// Dispatches and waits for the one answer (tasks answer from the pool).
struct Outcome {
  bool handled = false;
  // How many times the callback had run when dispatch() returned; the rule is exactly one answer
  // per handled call.
  int answers = 0;
  Answer answer;
};

// Blocks until the first answer. It does not drain the fake main queue, so it suits calls whose
// answer does not wait for that queue.
Outcome dispatch(Dispatcher &d, Request r) {
  // Shared ownership, because the callback runs on a pool thread and may still hold these when
  // this function returns.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto count = std::make_shared<std::atomic<int>>(0);
  Outcome out;
  out.handled = d.dispatch_command(std::move(r), [promise, count](Answer a) {
    // Only the first answer fills the promise, since a second set_value would throw; later ones
    // are just counted.
    if (count->fetch_add(1) == 0) promise->set_value(std::move(a));
  });
  // An unknown command never calls back, so waiting for it would hang.
  if (out.handled) out.answer = promise->get_future().get();
  out.answers = count->load();
  return out;
}

struct DispatcherTest : ::testing::Test {
  // The order of the members matters: the host is built on the folder and the dispatcher on the
  // host, and they are destroyed in reverse.
  TempDir dir;
  FakeHost fake{dir.path};
  Dispatcher d{fake.host};
  void SetUp() override {
    install_host_commands(d);
    install_vault_commands(d);
  }
};

TEST_F(DispatcherTest, KnowsExactlyTheSixteenNamesCaseSensitive) {
  // Together with the count below this pins the set of names; adding a command means updating
  // both.
  for (const char *name : kHostCommands) EXPECT_TRUE(d.has(name)) << name;
  EXPECT_EQ(std::size(kHostCommands), 16u);
  // Names differing in case, a trailing space or a dash are not handled at all, which is distinct
  // from an error answer.
  for (const char *name : {"Host_os", "HOST_OS", "host_os ", "plugin:fs|read_file", "", "vault-open"}) {
    EXPECT_FALSE(dispatch(d, json_request(name, Json::object())).handled) << name;
  }
}

TEST_F(DispatcherTest, RunModesFollowTheTable) {
  // read_opened_file reads off the main thread: a large file must not freeze the window.
  const std::map<std::string, RunMode> modes = {
      {"host_os", RunMode::Main},        {"shell_ready", RunMode::Main},       {"tray_init", RunMode::Main},
      {"read_opened_file", RunMode::Task}, {"vault_open", RunMode::Task},      {"vault_root", RunMode::Task},
      {"vault_write_atomic", RunMode::Task}, {"vault_write_batch", RunMode::Task}, {"hotkey_register", RunMode::Task}, {"hotkey_unregister", RunMode::Task},
      {"save_file", RunMode::Later},     {"pdf_render", RunMode::Later},        {"auth_take", RunMode::Task},
  };
  // Reads the registered mode only; no command runs here.
  for (const auto &[name, mode] : modes) EXPECT_EQ(d.find(name)->mode, mode) << name;
}

TEST_F(DispatcherTest, HostOsAndShellReady) {
  auto os = dispatch(d, json_request("host_os", Json::object()));
  EXPECT_TRUE(os.answer.ok());
  EXPECT_EQ(os.answer.value, "linux");
  auto ready = dispatch(d, json_request("shell_ready", Json::object()));
  EXPECT_TRUE(ready.answer.value.is_null());
  EXPECT_EQ(ready.answers, 1);
}

TEST_F(DispatcherTest, ArgumentErrorsNameTheKeyAndTheCommandBeforeTheBodyRuns) {
  // Counts the runs of the stub bodies, which tells a call refused on its arguments from one that
  // ran and failed.
  std::atomic<int> ran{0};
  d.add("hello_unlock", RunMode::Main, [&](const Request &, Host &) {
    ++ran;
    return Answer::null();
  });
  // The requirement is attached to an already added command and checked before its body, in
  // whichever mode it runs.
  d.require_args("hello_unlock", {{"keyId", ArgType::Text}});
  d.add("hello_enroll", RunMode::Task, [&](const Request &, Host &) {
    ++ran;
    return Answer::null();
  });
  d.require_args("hello_enroll", {{"keyId", ArgType::Text}, {"secret", ArgType::ByteList}});

  struct Case {
    const char *command;
    Json args;
    const char *key;
  };
  // A missing key, a wrong type and null are all refused. A byte list takes whole numbers from 0
  // to 255, so 256 and -1 fail, and so does a text. The last rows do the same with installed
  // commands.
  const Case cases[] = {
      {"hello_unlock", Json::object(), "keyId"},
      {"hello_unlock", {{"keyId", 5}}, "keyId"},
      {"hello_unlock", {{"keyId", nullptr}}, "keyId"},
      {"hello_enroll", {{"keyId", "k"}}, "secret"},
      {"hello_enroll", {{"keyId", "k"}, {"secret", "abc"}}, "secret"},
      {"hello_enroll", {{"keyId", "k"}, {"secret", {1, 256}}}, "secret"},
      {"hello_enroll", {{"keyId", "k"}, {"secret", {1, -1}}}, "secret"},
      {"read_opened_file", {{"path", true}}, "path"},
      {"vault_open", {{"path", Json::array()}}, "path"},
      {"pdf_render", Json::object(), "html"},
  };
  for (const Case &c : cases) {
    auto out = dispatch(d, json_request(c.command, c.args));
    ASSERT_TRUE(out.handled);
    EXPECT_FALSE(out.answer.ok()) << c.command << " " << c.args;
    EXPECT_NE(out.answer.error.find(c.key), std::string::npos) << out.answer.error;
    EXPECT_NE(out.answer.error.find(c.command), std::string::npos) << out.answer.error;
    EXPECT_EQ(out.answers, 1);
  }
  // None of the refused calls reached a stub.
  EXPECT_EQ(ran.load(), 0);
  // Both ends of the byte range pass, and the body runs once.
  EXPECT_TRUE(dispatch(d, json_request("hello_enroll", {{"keyId", "k"}, {"secret", {0, 255}}})).answer.ok());
  EXPECT_EQ(ran.load(), 1);
}

TEST_F(DispatcherTest, BodiesNestedBeyondTheLimitAreRefusedUnparsedWithTheArgumentError) {
  // Repeats the opening text and then the closing one, so two levels of brackets give "[[]]".
  auto nested = [](std::size_t levels, const char *open, const char *close) {
    std::string s;
    for (std::size_t i = 0; i < levels; ++i) s += open;
    for (std::size_t i = 0; i < levels; ++i) s += close;
    return s;
  };
  // Two different refusals: this one comes from the depth limit before parsing, the next from the
  // type check after it. Which one appears shows how far a body got.
  const std::string refused = "invalid args for command `hello_unlock`: JSON nested deeper than 128 levels";
  const std::string wrong_type =
      "invalid args `keyId` for command `hello_unlock`: invalid type: sequence, expected a string";
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"{\"keyId\": " + nested(100'000, "[", "]") + "}", refused},
      {"{\"keyId\": " + nested(127, "[", "]") + "}", wrong_type}, // 128 levels with the object
      {"{\"keyId\": " + nested(128, "[", "]") + "}", refused},
      {"{\"keyId\": [" + nested(200, "{\"a\":", "}") + "]}", refused},
      // Brackets inside strings, escaped quotes among them, are text.
      {"{\"keyId\": 5, \"x\": \"\\\"" + std::string(200, '[') + "\"}",
       "invalid args `keyId` for command `hello_unlock`: invalid type: integer, expected a string"},
      {"{\"keyId\": 5, \"x\": " + nested(100'000, "[", "]").substr(0, 100'000) + "}", refused}, // unclosed
  };
  // The enclosing object counts as a level: 127 lists inside it reach the type check, 128 do not.
  // In the last case the cut keeps only the opening brackets, so the depth must be refused while
  // scanning forward, without waiting for a matching close.
  for (const Case &c : cases) {
    auto out = dispatch(d, make_request("hello_unlock", {{"Content-Type", "application/json"}}, Bytes(c.body.begin(), c.body.end())));
    ASSERT_TRUE(out.handled);
    // Only the start of the body is printed on failure, as some are many thousand characters long.
    EXPECT_EQ(out.answer.error, c.error) << c.body.substr(0, 40);
  }
  // The text is ["]"]: the quoted bracket closes nothing, so the depth stays 1.
  EXPECT_EQ(json_depth(Bytes{'[', '"', ']', '"', ']'}, 128), 1u);
}

TEST_F(DispatcherTest, RawBodiesArriveAsBytesAndJsonBodiesAsArguments) {
  Request raw = make_request("x", {{"Content-Type", "application/octet-stream"}, {"X-Vault-Path", "a%2Fb.md"}},
                             Bytes{0, 1, 2, 255});
  EXPECT_TRUE(raw.raw);
  EXPECT_EQ(raw.body, (Bytes{0, 1, 2, 255}));
  // Header names are found in any letter case, while the value is handed over still
  // percent-encoded.
  EXPECT_EQ(raw.header("x-vault-path"), "a%2Fb.md");
  Request json = json_request("x", {{"path", "/v"}});
  EXPECT_FALSE(json.raw);
  EXPECT_EQ(json.args["path"], "/v");
  // No body at all still gives an object, so a command without arguments can be called this way.
  Request empty = make_request("x", {}, {});
  EXPECT_TRUE(empty.args.is_object());
  // Broken JSON does not throw here; it leaves an empty object.
  Request broken = make_request("x", {{"content-type", "application/json"}}, Bytes{'{', 'x'});
  EXPECT_TRUE(broken.args.is_object() && broken.args.empty());
}

TEST_F(DispatcherTest, ExceptionsOfABodyBecomeItsOneErrorText) {
  // Adding a name again replaces the installed command, which lets a test put its own body in
  // place.
  d.add("vault_root", RunMode::Task, [](const Request &, Host &) -> Answer { throw std::runtime_error("сломалось"); });
  auto out = dispatch(d, json_request("vault_root", Json::object()));
  EXPECT_EQ(out.answer.error, "сломалось");
  EXPECT_EQ(out.answers, 1);
}

TEST_F(DispatcherTest, TasksRunConcurrentlyAndAnswerInTheOrderTheyEnd) {
  // Holds the slow task until the test lets it go. The shared form of the future can be copied
  // into the command's body.
  std::promise<void> release;
  auto gate = release.get_future().share();
  d.add("vault_open", RunMode::Task, [gate](const Request &, Host &) {
    gate.wait();
    return Answer::of("slow");
  });
  d.add("vault_root", RunMode::Task, [](const Request &, Host &) { return Answer::of("fast"); });
  std::vector<std::string> order;
  std::mutex m;
  std::promise<void> both;
  std::atomic<int> left{2};
  // Called from pool threads, hence the lock around the list. The counter drops only after the
  // entry is stored, so both entries are there once the promise is set.
  auto record = [&](Answer a) {
    {
      std::lock_guard lock(m);
      order.push_back(a.value.get<std::string>());
    }
    if (--left == 0) both.set_value();
  };
  d.dispatch_command(json_request("vault_open", {{"path", "/x"}}), record);
  d.dispatch_command(json_request("vault_root", Json::object()), record);
  // Gives the fast task time to answer while the slow one is held. Handled one at a time in
  // calling order, the slow one would come first or block the other.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release.set_value();
  // Waits for both answers, since the callbacks refer to locals of this test.
  both.get_future().wait();
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST(WindowGateTest, ExactlyOneOfManyConcurrentRevealsWins) {
  // Repeated with a fresh gate each time, because a race may not show in a single round.
  for (int round = 0; round < 50; ++round) {
    WindowGate gate;
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { winners += gate.claim_reveal() ? 1 : 0; });
    for (auto &t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    EXPECT_TRUE(gate.shown());
  }
  WindowGate tray;
  // After a tray start no claim succeeds, the first included, and the gate does not count as
  // shown.
  tray.mark_tray_start();
  EXPECT_FALSE(tray.claim_reveal());
  EXPECT_FALSE(tray.claim_reveal());
  EXPECT_FALSE(tray.shown());
}

TEST_F(DispatcherTest, ShellReadyShowsTheWindowOnceAndNeverOnATrayStart) {
  dispatch(d, json_request("shell_ready", Json::object()));
  dispatch(d, json_request("shell_ready", Json::object()));
  // Showing the window is queued for the main thread, so the calls appear only after this.
  fake.main.drain();
  // Two calls of shell_ready leave one set of window calls: the second finds the reveal already
  // claimed.
  EXPECT_EQ(fake.window.calls(), (std::vector<std::string>{"unminimize", "show", "focus"}));

  // A separate host, because the first one's gate has already been claimed and stays so.
  TempDir other;
  FakeHost tray{other.path};
  Dispatcher td{tray.host};
  install_host_commands(td);
  install_vault_commands(td);
  tray.gate.mark_tray_start();
  dispatch(td, json_request("shell_ready", Json::object()));
  // The rule is also applied directly, so both ways to a reveal are shown to respect the tray
  // start.
  apply_reveal_rule(tray.host);
  tray.main.drain();
  EXPECT_TRUE(tray.window.calls().empty());
  // Bringing the window forward directly does not count as the reveal.
  tray.host.show_main_window();
  tray.main.drain();
  // The gate records claimed reveals only, so the direct call above leaves it unset.
  EXPECT_FALSE(tray.gate.shown());
}

TEST(LaunchArgsTest, TrayStartNeedsTheExactArgument) {
  struct Case {
    LaunchArgs args;
    bool tray;
  };
  const Case cases[] = {
      {{"/usr/bin/pernoka-desktop", "--tray"}, true},
      {{"--tray"}, true}, // the program path counts too
      {{"/usr/bin/pernoka-desktop", "note.md", "--tray"}, true},
      {{"/usr/bin/pernoka-desktop", "--TRAY"}, false},
      {{"/usr/bin/pernoka-desktop", "--tray=1"}, false},
      {{"/usr/bin/pernoka-desktop", "--tray "}, false},
      {{"/usr/bin/pernoka-desktop", "-tray"}, false},
      {{"/usr/bin/pernoka-desktop"}, false},
  };
  // The argument counts at any position but must match in full: other case, "=1", a trailing space
  // or a single dash make it an ordinary start.
  for (const Case &c : cases) EXPECT_EQ(is_tray_start(c.args), c.tray) << ::testing::PrintToString(c.args);
  // Arrays rather than literals, since argv points to writable characters.
  char a0[] = "prog", a1[] = "--tray";
  char *argv[] = {a0, a1};
  EXPECT_EQ(collect_launch_args(2, argv), (LaunchArgs{"prog", "--tray"}));
}

} // namespace
} // namespace pernoka
