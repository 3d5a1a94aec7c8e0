// The print job over a scripted print engine; the test thread plays the main thread.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>

#include "fakes.h"
#include "lib/print.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

// Each value but Prints stops the job at a different step: CannotOpen fails in open(), NeverLoads
// never reports the page, EngineFails answers with an error and NeverPrints never answers.
enum class Behaviour { Prints, NeverLoads, EngineFails, NeverPrints, CannotOpen };

// Records the label of each call so that tests can compare what was opened, printed and closed. It
// has no lock: the job has to call it on the main thread, which here is the test's own.
struct ScriptedEngine : PrintEngine {
  explicit ScriptedEngine(test::FakeMainThread &m) : main(m) {}
  std::optional<std::string> open(const std::string &label, const std::string &uri, std::function<void()> loaded) override {
    opened.push_back(label);
    this->uri = uri;
    if (behaviour == Behaviour::CannotOpen) return std::string("нет дисплея");
    if (behaviour != Behaviour::NeverLoads) {
      // Posted rather than called, so it runs after open() has returned. The second report must
      // not start a second print.
      main.post(loaded);
      main.post(loaded); // a page may report its end more than once
    }
    return std::nullopt;
  }
  void print(const std::string &label, const fs::path &pdf, std::function<void(std::optional<std::string>)> done) override {
    printed.push_back(label);
    // A label is "print-" and the file's stem, so "print-5" belongs to 5.html beside the PDF. The
    // page is read now because the job removes it when it ends.
    page_text = read(pdf.parent_path() / (label.substr(6) + ".html"));
    if (behaviour == Behaviour::EngineFails) return done(std::string("движок печати вернул ошибку: нет бумаги"));
    // The callback is dropped uncalled, which leaves the job's time limit as the only way out.
    if (behaviour == Behaviour::NeverPrints) return;
    // The temporary stream closes at the end of this statement, so the PDF is complete before
    // done() tells the job to read it.
    std::ofstream(pdf, std::ios::binary) << "%PDF-1.4 test";
    done(std::nullopt);
  }
  void close(const std::string &label) override { closed.push_back(label); }

  static std::string read(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  test::FakeMainThread &main;
  Behaviour behaviour = Behaviour::Prints;
  std::vector<std::string> opened, printed, closed;
  std::string uri, page_text;
};

struct PrintFixture : ::testing::Test {
  // The order matters: the fake host needs the folder's path and the engine keeps a reference to
  // the host's main thread.
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  ScriptedEngine engine{fake.main};

  // Starts the job on this thread (the main one) and moves the main loop's clock until it answers.
  std::future<std::variant<Bytes, std::string>> start(const std::string &html, PrintLimits limits) {
    // A std::function must be copyable and a promise is not, hence the shared pointer. A second
    // answer would make set_value() throw, so the job must answer once.
    auto promise = std::make_shared<std::promise<std::variant<Bytes, std::string>>>();
    auto answer = promise->get_future();
    render_html_to_pdf(fake.host, engine, html, limits, [promise](auto result) { promise->set_value(std::move(result)); });
    return answer;
  }
  // Pool work runs in real time while the limits run on the fake clock. Each round waits up to 200
  // microseconds for the answer and then moves the clock by 1 ms, so a 50 ms limit passes after
  // about 50 rounds.
  std::variant<Bytes, std::string> finish(std::future<std::variant<Bytes, std::string>> answer) {
    while (answer.wait_for(std::chrono::microseconds(200)) != std::future_status::ready) fake.main.advance(1);
    // Runs whatever is still queued on the main thread before the caller checks the windows and
    // files.
    fake.main.drain();
    return answer.get();
  }
  std::variant<Bytes, std::string> run(const std::string &html, PrintLimits limits = {2000, 2000}) {
    return finish(start(html, limits));
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    for (auto &e : fs::directory_iterator(dir.path / "cache" / "print")) names.push_back(e.path().filename());
    return names;
  }
};

TEST_F(PrintFixture, PrintsAndLeavesNothing) {
  auto result = run("<!doctype html><p>Привет</p>");
  ASSERT_TRUE(std::holds_alternative<Bytes>(result)) << std::get<std::string>(result);
  const Bytes &pdf = std::get<Bytes>(result);
  EXPECT_EQ(std::string(pdf.begin(), pdf.end()), "%PDF-1.4 test");
  ASSERT_EQ(engine.opened.size(), 1u);
  EXPECT_EQ(engine.opened[0].rfind("print-", 0), 0u);
  EXPECT_EQ(engine.printed, engine.opened);
  EXPECT_EQ(engine.closed, engine.opened);
  EXPECT_EQ(engine.page_text, "<!doctype html><p>Привет</p>");
  EXPECT_EQ(engine.uri, "file://" + (dir.path / "cache" / "print").string() + "/" + engine.opened[0].substr(6) + ".html");
  EXPECT_TRUE(leftovers().empty());
  struct stat st;
  ASSERT_EQ(::stat((dir.path / "cache" / "print").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PrintFixture, FailuresCloseTheWindowAndRemoveTheFiles) {
  struct Case {
    Behaviour behaviour;
    std::string error;
    bool window;
  } cases[] = {
      {Behaviour::NeverLoads, "печатный документ не успел загрузиться", true},
      {Behaviour::EngineFails, "движок печати вернул ошибку: нет бумаги", true},
      {Behaviour::NeverPrints, "печать не завершилась за отведённое время", true},
      {Behaviour::CannotOpen, "не удалось открыть окно печати: нет дисплея", false},
  };
  for (const auto &c : cases) {
    // The cases share one engine, so the records of the previous case have to go first.
    engine.opened.clear();
    engine.printed.clear();
    engine.closed.clear();
    engine.behaviour = c.behaviour;
    auto result = run("<p>x</p>", {50, 50});
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), c.error);
    // The engine records a label in opened even when it refuses, so the closed list is what tells
    // whether there was a window to close.
    EXPECT_EQ(engine.closed.size(), c.window ? 1u : 0u) << c.error;
    EXPECT_TRUE(leftovers().empty()) << c.error;
  }
}

// Jobs waiting for their window or the print engine hold no worker of the pool: more of them than
// the pool has workers, and other pool work (a vault write) still runs at once. At most two print
// windows are open at a time; the others wait their turn, each with its own time limits.
TEST_F(PrintFixture, JobsQueueForTwoWindowsAndLeaveThePoolFree) {
  engine.behaviour = Behaviour::NeverPrints;
  std::vector<std::future<std::variant<Bytes, std::string>>> jobs;
  for (int i = 0; i < 5; ++i) jobs.push_back(start("<p>x</p>", {1000, 1000}));
  // Drains without moving the clock, so the jobs can get as far as printing but none can time out
  // yet.
  for (int i = 0; i < 200 && engine.printed.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fake.main.drain();
  }
  // Gives a third job real time to open a window if the limit of two did not hold.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  fake.main.drain();
  ASSERT_EQ(engine.opened.size(), 2u);
  ASSERT_EQ(engine.printed.size(), 2u);
  std::promise<void> ran;
  auto done = ran.get_future();
  // If waiting jobs held the workers, five of them could keep this task from running and the wait
  // below would end in a timeout.
  fake.host.pool.spawn([&ran] { ran.set_value(); });
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The first two time out; only then do the next windows open, with a full second of their own.
  fake.main.advance(1000);
  fake.main.drain();
  EXPECT_EQ(engine.closed.size(), 2u);
  EXPECT_EQ(engine.opened.size(), 4u);
  // The first two answers are already there. Waiting for the third moves the clock on until the
  // second pair times out, which frees a window for the fifth job.
  for (auto &job : jobs) EXPECT_EQ(std::get<std::string>(finish(std::move(job))), "печать не завершилась за отведённое время");
  EXPECT_EQ(engine.opened.size(), 5u);
  EXPECT_EQ(engine.closed.size(), 5u);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(PrintFixture, FolderThatCannotBeMadeFailsBeforeAnyWindow) {
  fs::create_directories(dir.path / "cache");
  // A plain file has the folder's name, so the folder cannot be made and the system's own error
  // reaches the caller with the path in front.
  std::ofstream(dir.path / "cache" / "print") << "in the way";
  auto result = run("<p>x</p>");
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), (dir.path / "cache" / "print").string() + ": Not a directory (os error 20)");
  EXPECT_TRUE(engine.opened.empty());
}

TEST_F(PrintFixture, StartEmptiesThePrintFolder) {
  // The nested folders make sure that the clearing goes all the way down, and the wider mode set
  // below must come back as 0700.
  fs::create_directories(dir.path / "cache" / "print" / "old" / "older");
  std::ofstream(dir.path / "cache" / "print" / "1700000000000000000.html") << "<p>a note left behind</p>";
  std::ofstream(dir.path / "cache" / "print" / "old" / "older" / "1.pdf") << "%PDF";
  ::chmod((dir.path / "cache" / "print").c_str(), 0755);
  clear_print_folder(fake.host.paths);
  EXPECT_TRUE(leftovers().empty());
  struct stat st;
  ASSERT_EQ(::stat((dir.path / "cache" / "print").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A print folder that is a link (to another folder, to a file, dangling) is never followed: start-up
// and printing replace it with a fresh private folder, and what it pointed to stays as it was.
TEST_F(PrintFixture, LinkInPlaceOfThePrintFolderIsReplacedNotFollowed) {
  const fs::path print = dir.path / "cache" / "print";
  const fs::path elsewhere = dir.path / "elsewhere";
  fs::create_directories(elsewhere / "sub");
  std::ofstream(elsewhere / "keep.txt") << "mine";
  std::ofstream(elsewhere / "sub" / "deep.txt") << "mine too";
  ::chmod(elsewhere.c_str(), 0755);
  struct Case {
    const char *name;
    fs::path target;
    bool start_up;
  } cases[] = {
      {"folder, at start-up", elsewhere, true},
      {"folder, when printing", elsewhere, false},
      {"file", elsewhere / "keep.txt", true},
      {"dangling", dir.path / "nowhere", false},
  };
  for (const auto &c : cases) {
    std::error_code ec;
    // The previous case ended with a real folder here, which must go before a link can take its
    // name.
    fs::remove_all(print, ec);
    fs::create_directories(print.parent_path());
    fs::create_directory_symlink(c.target, print);
    if (c.start_up) {
      clear_print_folder(fake.host.paths);
    } else {
      ASSERT_TRUE(std::holds_alternative<Bytes>(run("<p>x</p>"))) << c.name;
      EXPECT_EQ(engine.page_text, "<p>x</p>") << c.name;
    }
    struct stat st;
    // lstat looks at the name itself. stat would follow a link that was left in place and report
    // the folder behind it as if all were well.
    ASSERT_EQ(::lstat(print.c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.name;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    EXPECT_TRUE(fs::exists(elsewhere / "keep.txt")) << c.name;
    EXPECT_TRUE(fs::exists(elsewhere / "sub" / "deep.txt")) << c.name;
    // Just keep.txt and sub may be here; a page or PDF left behind through the link would raise
    // the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 2) << c.name;
    // Setting the mode through the link would have turned this folder's 0755 into 0700.
    ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u) << c.name;
  }
}

// Slashes stay, and other reserved bytes become %XX one by one, so a Cyrillic letter gives two
// groups: "М" is %D0%9C. A bare "#" or "?" would end the path and begin a fragment or a query. A
// relative path gives no URL at all.
TEST(FileUrl, EncodesEveryByteButUnreserved) {
  EXPECT_EQ(file_url("/home/ann/.cache/print/1.html"), "file:///home/ann/.cache/print/1.html");
  EXPECT_EQ(file_url("/tmp/Мои заметки/#1?.html"), "file:///tmp/%D0%9C%D0%BE%D0%B8%20%D0%B7%D0%B0%D0%BC%D0%B5%D1%82%D0%BA%D0%B8/%231%3F.html");
  EXPECT_EQ(file_url("relative/1.html"), std::nullopt);
}

} // namespace
} // namespace pernoka
