// save_file over a scripted dialog; the test thread plays the main thread.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>

#include "fakes.h"
#include "save/save_file.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

struct ScriptedDialog : SaveDialog {
  void ask(const SaveDialogSettings &s, std::function<void(std::optional<std::string>)> reply) override {
    asked.push_back(s);
    reply(choice);
  }
  std::optional<std::string> choice;
  std::vector<SaveDialogSettings> asked;
};

struct SaveFixture : ::testing::Test {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  ScriptedDialog dialog;

  Request raw(std::optional<std::string> header, std::string body = "bytes", bool is_raw = true) {
    Request r;
    r.command = "save_file";
    if (header) r.headers[kSaveNameHeader] = *header;
    r.raw = is_raw;
    r.body = Bytes(body.begin(), body.end());
    return r;
  }
  Answer run(const Request &r, SaveDialog *with = nullptr) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    save_file(std::make_shared<const Request>(r), fake.host, with ? *with : dialog,
              [promise](Answer a) { promise->set_value(std::move(a)); });
    return test::await_answer(fake.main, std::move(answer));
  }
  static std::string read(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(SaveFixture, DialogSettingsFromTheHeader) {
  struct Case {
    const char *header;
    std::string name;
    std::optional<std::string> extension;
  } cases[] = {
      {"%D0%9E%D1%82%D1%87%D1%91%D1%82.pdf", "Отчёт.pdf", "pdf"},
      {"notes", "notes", std::nullopt},
      {".bashrc", ".bashrc", std::nullopt},
      {"archive.tar.gz", "archive.tar.gz", "gz"},
      {"name.", "name.", std::nullopt},
      {"a+b%20c.md", "a+b c.md", "md"},
      {"..%2F..%2F.ssh%2Fauthorized_keys", "authorized_keys", std::nullopt},
      {"folder%2F", "", std::nullopt},
      {"%2E%2E", "", std::nullopt},
  };
  for (const auto &c : cases) {
    dialog.asked.clear();
    EXPECT_EQ(run(raw(c.header)).value, false) << c.header;
    ASSERT_EQ(dialog.asked.size(), 1u) << c.header;
    EXPECT_EQ(dialog.asked[0].default_name, c.name) << c.header;
    EXPECT_EQ(dialog.asked[0].extension, c.extension) << c.header;
  }
}

TEST_F(SaveFixture, RefusedBeforeAnyDialog) {
  struct Case {
    Request request;
    std::string error;
  } cases[] = {
      {raw(std::nullopt), "в запросе нет заголовка x-save-name"},
      {raw(std::string("Отчёт.pdf")), "в запросе нет заголовка x-save-name"},
      {raw(std::string("a\x01.pdf")), "в запросе нет заголовка x-save-name"},
      {raw(std::string("report%2")), "обрезанная последовательность в пути: report%2"},
      {raw(std::string("report%zz.pdf")), "нечитаемая последовательность в пути: report%zz.pdf"},
      {raw(std::string("%FF.pdf")), "путь не в UTF-8: %FF.pdf"},
      {raw(std::string("a.pdf"), "{}", false), "тело запроса должно быть бинарным"},
      // Control bytes decoded from the name never reach the dialog.
      {raw(std::string("a%0Ab.pdf")), "недопустимое имя файла: a\nb.pdf"},
      {raw(std::string("a%00.pdf")), std::string("недопустимое имя файла: a") + '\0' + ".pdf"},
      {raw(std::string("%09tab.pdf")), "недопустимое имя файла: \ttab.pdf"},
      {raw(std::string("a%7F.pdf")), "недопустимое имя файла: a\x7F.pdf"},
      {raw(std::string("a%1B%5B2J.pdf")), "недопустимое имя файла: a\x1B[2J.pdf"},
  };
  for (const auto &c : cases) EXPECT_EQ(run(c.request).error, c.error);
  EXPECT_TRUE(dialog.asked.empty());
}

// The dialog has a title of its own and starts in the folder of the last file saved in this run
// (none before the first: the platform starts in the user's documents folder).
TEST_F(SaveFixture, TitleAndTheLastFolderUsed) {
  fs::create_directories(dir.path / "Экспорт");
  dialog.choice = (dir.path / "Экспорт" / "a.pdf").string();
  EXPECT_EQ(run(raw("a.pdf")).value, true);
  dialog.choice = std::nullopt;
  EXPECT_EQ(run(raw("b.pdf")).value, false);
  ASSERT_EQ(dialog.asked.size(), 2u);
  for (const auto &asked : dialog.asked) EXPECT_EQ(asked.title, "Сохранить как");
  EXPECT_EQ(dialog.asked[1].start_folder, (dir.path / "Экспорт").string());
}

TEST_F(SaveFixture, WritesReplacesAndCancels) {
  const fs::path target = dir.path / "Отчёт.pdf";
  dialog.choice = std::nullopt;
  EXPECT_EQ(run(raw("a.pdf")).value, false);
  EXPECT_FALSE(fs::exists(target));

  dialog.choice = target.string();
  EXPECT_EQ(run(raw("a.pdf", "first")).value, true);
  EXPECT_EQ(read(target), "first");
  ::chmod(target.c_str(), 0600);
  EXPECT_EQ(run(raw("a.pdf", "second, longer")).value, true);
  EXPECT_EQ(read(target), "second, longer");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Writing through a link keeps the link and replaces what it points at.
  const fs::path link = dir.path / "link.pdf";
  fs::create_symlink(target, link);
  dialog.choice = link.string();
  EXPECT_EQ(run(raw("a.pdf", "third")).value, true);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(target), "third");
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// Dialogs the user leaves open hold no worker of the pool: more of them than the pool has
// workers, and a vault write (any pool task) still runs at once.
TEST_F(SaveFixture, OpenDialogsLeaveThePoolFree) {
  struct HeldDialog : SaveDialog {
    std::vector<std::function<void(std::optional<std::string>)>> replies;
    void ask(const SaveDialogSettings &, std::function<void(std::optional<std::string>)> reply) override {
      replies.push_back(std::move(reply));
    }
  } held;
  std::vector<std::future<Answer>> answers;
  for (int i = 0; i < 5; ++i) {
    auto promise = std::make_shared<std::promise<Answer>>();
    answers.push_back(promise->get_future());
    save_file(std::make_shared<const Request>(raw("n" + std::to_string(i) + ".md", "x")), fake.host, held,
              [promise](Answer a) { promise->set_value(std::move(a)); });
  }
  ASSERT_EQ(held.replies.size(), 5u);
  std::promise<void> ran;
  auto done = ran.get_future();
  fake.host.pool.spawn([&ran] { ran.set_value(); });
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Answered afterwards, each request gets its own answer.
  for (int i = 0; i < 5; ++i) {
    held.replies[static_cast<std::size_t>(i)](i % 2 ? std::nullopt : std::optional<std::string>((dir.path / ("n" + std::to_string(i) + ".md")).string()));
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(test::await_answer(fake.main, std::move(answers[static_cast<std::size_t>(i)])).value, i % 2 == 0);
  EXPECT_TRUE(fs::exists(dir.path / "n4.md"));
  EXPECT_FALSE(fs::exists(dir.path / "n3.md"));
}

TEST_F(SaveFixture, FailedWriteKeepsTheOldFile) {
  // A name of nearly the longest legal length saves: the temporary name does not grow with it.
  const fs::path target = dir.path / (std::string(240, 'n') + ".md");
  std::ofstream(target) << "the user's file";
  dialog.choice = target.string();
  EXPECT_EQ(run(raw("keep.md", "replaced")).value, true);
  EXPECT_EQ(read(target), "replaced");
  // A write that fails after the temporary file exists (here: beyond the file size limit, in a
  // child) leaves the old file and no temporary one.
  std::string report = test::in_child([&]() -> std::string {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto error = write_saved_file(target.string(), Bytes(64 * 1024, 'x'));
    if (error != target.string() + ": File too large (os error 27)") return "error: " + error.value_or("(written)");
    return "";
  });
  EXPECT_EQ(report, "");
  EXPECT_EQ(read(target), "replaced");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
  dialog.choice = "sftp://host/file.md";
  EXPECT_EQ(run(raw("file.md")).error, "некорректный путь: sftp://host/file.md");
}

} // namespace
} // namespace pernoka
