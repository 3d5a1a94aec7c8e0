/*
 * Checks the dialog, opener and process facilities against fakes that record what reached them, so
 * no window, program or restart is real. Each test sends a request as the page would and compares
 * the answer, then looks at the fake to see whether the call got through. The fixture opens a
 * vault root during setup, because the opener decides by the open roots which files may be opened.
 * For refusals the record matters as much as the error text: a refused link or file must leave the
 * opener untouched.
 */
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/dialogs.h"
#include "lib/process.h"
#include "vault/opener.h"
#include "vault/vault_commands.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::error_of;
using test::json_request;

// Stands in for the desktop's dialogs and answers at once, inside the call, with whatever the test
// has prepared. It also notes whether it was called on the main thread. The main pointer is used
// without a check, so it must be set before the first dialog; the fixture does that in SetUp.
class FakeDialogs : public Dialogs {
 public:
  // What the user picks in the next folder or file dialog. It stays until a test changes it, and
  // an empty list means the dialog was cancelled.
  std::vector<std::string> chosen;
  // An index into the buttons of the request, not a label; turning it into a label is the
  // facility's work.
  std::optional<std::size_t> pressed;
  OpenDialogOptions last_open;
  MessageDialogOptions last_message;
  bool shown_on_main = false;
  const test::FakeMainThread *main = nullptr;

  void open(const OpenDialogOptions &o, std::function<void(std::vector<std::string>)> done) override {
    last_open = o;
    shown_on_main = main->on_main_thread();
    done(chosen);
  }
  void message(const MessageDialogOptions &o, std::function<void(std::optional<std::size_t>)> done) override {
    last_message = o;
    shown_on_main = main->on_main_thread();
    done(pressed);
  }
};

// Both methods return nullopt, which the facility answers as success. Links and files go into one
// list, so its size alone shows whether any refused request slipped through.
class FakeOpener : public Opener {
 public:
  std::vector<std::string> opened;
  std::optional<std::string> open_uri(const std::string &uri) override {
    opened.push_back(uri);
    return std::nullopt;
  }
  std::optional<std::string> open_file(const fs::path &file) override {
    opened.push_back(file.string());
    return std::nullopt;
  }
};

// Counts the calls instead of ending the process that runs the tests.
class FakeProcess : public ProcessControl {
 public:
  int restarts = 0;
  void restart() override { ++restarts; }
};

struct HostFacilitiesTest : ::testing::Test {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  GrantTable grants;
  // The same grants table goes to the facilities here and to the opener in SetUp, so both judge
  // paths by the same roots.
  Facilities f{fake.host, grants};
  FakeDialogs dialogs;
  FakeOpener opener;
  FakeProcess process;
  fs::path v;

  void SetUp() override {
    // Set before the facility is installed and used, since the fake reads the thread through this
    // pointer.
    dialogs.main = &fake.main;
    install_dialog_facility(f, dialogs);
    install_opener_facility(f, grants, opener);
    install_process_facility(f, process);
    fs::create_directories(dir.path / "Vault");
    // The canonical form needs an existing folder, hence the order. Tests build their paths from
    // it because the opener compares a path as written with the canonical root, and refuses the
    // same folder under another name.
    v = fs::canonical(dir.path / "Vault");
    // A fatal failure here keeps the test body from running, so no test goes on without a root.
    ASSERT_TRUE(open_vault_root(fake.vault, v.string()));
  }
  Answer run(const std::string &command, Json args) { return test::call(f, fake.main, json_request(command, std::move(args))); }
};

TEST_F(HostFacilitiesTest, FolderDialogAnswersAPathOrNull) {
  dialogs.chosen = {"/home/u/Заметки"};
  Answer picked = run("plugin:dialog|open", {{"title", "Где хранить заметки"}, {"directory", true}});
  EXPECT_EQ(picked.value, "/home/u/Заметки");
  EXPECT_TRUE(dialogs.shown_on_main);
  EXPECT_EQ(dialogs.last_open.title, "Где хранить заметки");
  EXPECT_TRUE(dialogs.last_open.directory);
  // The page did not ask for several, so the answer is a plain string; with multiple set it
  // becomes an array.
  EXPECT_FALSE(dialogs.last_open.multiple);

  dialogs.chosen = {"/a", "/b"};
  EXPECT_EQ(run("plugin:dialog|open", {{"multiple", true}}).value, Json({"/a", "/b"}));
  dialogs.chosen = {};
  EXPECT_TRUE(run("plugin:dialog|open", Json::object()).value.is_null());
}

TEST_F(HostFacilitiesTest, MessageAnswersThePressedLabel) {
  Json args = {{"message", "Вышла версия 0.3.0. Обновить сейчас?"}, {"title", "ПЕРНОКА"}, {"kind", "info"}, {"buttons", {"Обновить", "Позже"}}};
  dialogs.pressed = 0;
  EXPECT_EQ(run("plugin:dialog|message", args).value, "Обновить");
  dialogs.pressed = 1;
  EXPECT_EQ(run("plugin:dialog|message", args).value, "Позже");
  dialogs.pressed = std::nullopt; // closed without a button: the cancelling label
  EXPECT_EQ(run("plugin:dialog|message", args).value, "Позже");
  EXPECT_EQ(dialogs.last_message.kind, MessageKind::Info);
  // No buttons are named and none was pressed, so the default label answers.
  EXPECT_EQ(run("plugin:dialog|message", {{"message", "m"}}).value, "Ok");
  // Labels must be strings: numbers are an error and are not turned into text.
  EXPECT_FALSE(run("plugin:dialog|message", {{"message", "m"}, {"buttons", {1, 2}}}).ok());
}

TEST_F(HostFacilitiesTest, UrlsOnlyOfTheFourSchemes) {
  for (const char *url : {"https://pernoka.tovlo.ru/legal/terms", "http://example.org", "mailto:legal@example.org?subject=a%20b",
                          "tel:+70000000000"}) {
    EXPECT_TRUE(run("plugin:opener|open_url", {{"url", url}}).ok()) << url;
  }
  // The scheme is matched exactly, at the very start: capitals and a leading space are refused
  // although a browser would accept both.
  for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://x", " https://x", "smb://srv/share", "pernoka://auth"}) {
    EXPECT_EQ(error_of(run("plugin:opener|open_url", {{"url", url}})), std::string("ссылка не разрешена: ") + url);
  }
  // Four accepted links and nothing from the refused list.
  EXPECT_EQ(opener.opened.size(), 4u);
}

TEST_F(HostFacilitiesTest, OpensOnlyPlainFilesInsideTheRoots) {
  test::write_text(v / "Images/p.png", "\x89PNG....");
  // This file and the next have harmless contents, so only their names can give them away. The
  // three after them are the reverse: plain names, with a first line or first bytes that mark a
  // script, a binary or a desktop entry.
  test::write_text(v / "Files/run.sh", "echo");
  test::write_text(v / "Files/App.desktop", "x");
  test::write_text(v / "Files/notes.txt", "#!/bin/sh\nrm -rf ~\n");
  // The literal is split because a hex escape takes in every hex digit that follows, and the E of
  // ELF is one.
  test::write_text(v / "Files/program", "\x7f" "ELF....");
  test::write_text(v / "Files/entry", "[Desktop Entry]\nExec=x\n");
  test::write_text(dir.path / "elsewhere.png", "x");
  fs::create_symlink(dir.path / "elsewhere.png", v / "Images/link.png");

  ASSERT_TRUE(run("plugin:opener|open_path", {{"path", (v / "Images/p.png").string()}}).ok());
  EXPECT_EQ(opener.opened, std::vector<std::string>{(v / "Images/p.png").string()});

  const std::string runnable = ": программы и сценарии не открываются из приложения";
  struct Case {
    fs::path path;
    std::string error;
  } cases[] = {
      {v / "Files/run.sh", runnable},
      {v / "Files/App.desktop", runnable},
      {v / "Files/notes.txt", runnable},
      {v / "Files/program", runnable},
      {v / "Files/entry", runnable},
      {v / "Images", ": это не файл"},
      {v / "Images/link.png", ": путь вне открытых каталогов"},
      {dir.path / "elsewhere.png", ": путь вне открытых каталогов"},
      {v / "Images/missing.png", ": No such file or directory (os error 2)"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(error_of(run("plugin:opener|open_path", {{"path", c.path.string()}})), c.path.string() + c.error) << c.path;
  }
  // Still only the image from the first request; none of the cases reached the opener.
  EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(HostFacilitiesTest, APathOutsideTheRootsIsRefusedAlikeAndNeverOpened) {
  test::write_text(dir.path / "elsewhere.txt", "x");
  fs::create_directories(dir.path / "Другое");
  fs::create_symlink(v, dir.path / "alias"); // another name for the vault itself
  // Any open of the outside files, even one that fails, would show here.
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The watches are placed after the files are written, so the setup's own opens leave no events.
  ASSERT_GE(watch, 0);
  // A watch on a folder reports opens of the folder and of the entries directly in it. The file
  // and the second folder get watches of their own, which hold whatever path is used to reach
  // them.
  ASSERT_GE(::inotify_add_watch(watch, dir.path.c_str(), IN_OPEN), 0);
  ASSERT_GE(::inotify_add_watch(watch, (dir.path / "elsewhere.txt").c_str(), IN_OPEN), 0);
  ASSERT_GE(::inotify_add_watch(watch, (dir.path / "Другое").c_str(), IN_OPEN), 0);

  const std::string outside = ": путь вне открытых каталогов";
  for (const fs::path &path : {
           dir.path / "elsewhere.txt",                 // exists
           dir.path / "missing.txt",                   // does not
           dir.path / "Другое/missing.txt",            // in a folder that exists
           dir.path / "nowhere/missing.txt",           // in one that does not
           v / "../elsewhere.txt",                     // leaves the vault by name
           v / "missing/../../elsewhere.txt",          // through a folder that does not exist
           dir.path / "alias/Images/p.png",            // the vault by another name
           fs::path("/etc/passwd"),
           fs::path("/nonexistent/file"),
       }) {
    // Existing and missing paths get the same text, so the page cannot learn from the answer what
    // lies outside the roots.
    EXPECT_EQ(error_of(run("plugin:opener|open_path", {{"path", path.string()}})), path.string() + outside) << path;
  }
  EXPECT_TRUE(opener.opened.empty());
  char events[4096];
  // With no events waiting, a non-blocking read fails at once, which is the wanted result; any
  // recorded open would give a positive length. It is read before the requests inside the vault,
  // which do open files.
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "a file outside the roots was opened";
  ::close(watch);

  // Inside the vault the answers are the real ones.
  EXPECT_EQ(error_of(run("plugin:opener|open_path", {{"path", (v / "missing.png").string()}})),
            (v / "missing.png").string() + ": No such file or directory (os error 2)");
  test::write_text(v / "Images/p.png", "\x89PNG....");
  EXPECT_TRUE(run("plugin:opener|open_path", {{"path", (v / "Images/./p.png").string()}}).ok());
  // The opener receives the path with the "." segment removed, not the text the page sent.
  EXPECT_EQ(opener.opened, std::vector<std::string>{(v / "Images/p.png").string()});
}

TEST_F(HostFacilitiesTest, RestartRunsOnTheMainThreadAfterTheAnswer) {
  Answer a = run("plugin:process|restart", Json::object());
  EXPECT_TRUE(a.ok());
  // The restart may still be waiting on the fake main thread when the answer arrives, so the queue
  // is drained before the count is read.
  fake.main.drain();
  EXPECT_EQ(process.restarts, 1);
}

} // namespace
} // namespace pernoka
