// The folder an import reads from: picked in the folder dialog, then read through the file-system
// facility in batches, never changed, and only that folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "fs_facility_fixture.h"
#include "vault/import_source.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::error_of;
using test::json_request;

class PickingDialogs : public Dialogs {
 public:
  std::vector<std::string> chosen;
  OpenDialogOptions asked;
  int shown = 0;
  void open(const OpenDialogOptions &o, std::function<void(std::vector<std::string>)> done) override {
    asked = o;
    ++shown;
    done(chosen);
  }
  void message(const MessageDialogOptions &, std::function<void(std::optional<std::size_t>)> done) override { done(0); }
};

// HOME for the length of a test.
struct HomeAt {
  std::optional<std::string> before;
  explicit HomeAt(const fs::path &home) {
    if (const char *h = std::getenv("HOME")) before = h;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~HomeAt() {
    if (before) ::setenv("HOME", before->c_str(), 1);
    else ::unsetenv("HOME");
  }
};

struct ImportSourceTest : test::FsFacilityFixture {
  PickingDialogs dialogs;
  fs::path source;

  void SetUp() override {
    FsFacilityFixture::SetUp();
    install_import_source_facility(f, dialogs);
    test::write_text(dir.path / "MyVault" / "Top.md", "# Top");
    test::write_text(dir.path / "MyVault" / "Notes" / "a.md", "# A");
    fs::create_symlink(outside / "secret.txt", dir.path / "MyVault" / "Notes" / "link.md");
    source = fs::canonical(dir.path / "MyVault");
  }
  Answer pick(const fs::path &folder, Json args = Json::object()) {
    dialogs.chosen = {folder.string()};
    return test::call(f, fake.main, json_request(kOpenImportFolder, std::move(args)));
  }
  // One path's entry of read_files: its status byte and its bytes (or error text).
  std::pair<int, std::string> read_one(const fs::path &p) {
    Answer a = run("read_files", {{"paths", {p.string()}}});
    if (a.kind != Answer::Kind::Raw || a.bytes.size() < 5) return {-1, error_of(a)};
    return {a.bytes[0], std::string(a.bytes.begin() + 5, a.bytes.end())};
  }
};

TEST_F(ImportSourceTest, ThePickedFolderIsReadInBatchesWithItsStructure) {
  Answer picked = pick(dir.path / "MyVault" / ".", {{"title", "Папка для импорта"}});
  ASSERT_TRUE(picked.ok()) << error_of(picked);
  EXPECT_EQ(picked.value, source.string());
  EXPECT_TRUE(dialogs.asked.directory);
  EXPECT_FALSE(dialogs.asked.multiple);
  EXPECT_EQ(dialogs.asked.title, "Папка для импорта");

  Answer tree = run("read_tree", {{"path", source.string()}});
  ASSERT_TRUE(tree.ok()) << error_of(tree);
  std::vector<std::string> listed;
  for (const auto &e : tree.value) listed.push_back(e["path"].get<std::string>() + (e["isSymlink"].get<bool>() ? "@" : ""));
  EXPECT_EQ(listed, (std::vector<std::string>{"Notes", "Notes/a.md", "Notes/link.md@", "Top.md"}));

  Answer batch = run("read_files", {{"paths", {(source / "Top.md").string(), (source / "Notes/a.md").string()}}});
  ASSERT_EQ(batch.kind, Answer::Kind::Raw) << error_of(batch);
  const std::string bytes(batch.bytes.begin(), batch.bytes.end());
  EXPECT_EQ(bytes, std::string("\0\5\0\0\0# Top\0\3\0\0\0# A", 18));
  EXPECT_TRUE(run("stat", {{"path", (source / "Notes").string()}}).ok());
}

TEST_F(ImportSourceTest, OnlyThatFolderAndOnlyForReading) {
  ASSERT_TRUE(pick(source).ok());
  // A link inside that leads out is not followed, and a folder beside it is not opened.
  EXPECT_EQ(read_one(source / "Notes/link.md"), std::make_pair(1, refusal(source / "Notes/link.md")));
  EXPECT_EQ(read_one(outside / "secret.txt"), std::make_pair(1, refusal(outside / "secret.txt")));
  EXPECT_EQ(read_one(source / "Notes/../../Outside/secret.txt").first, 1);
  // Nothing in it changes.
  const std::string top = (source / "Top.md").string();
  EXPECT_EQ(error_of(run("remove", {{"path", top}})), refusal(top));
  EXPECT_EQ(error_of(run("rename", {{"oldPath", top}, {"newPath", (source / "Moved.md").string()}})), refusal(top));
  EXPECT_EQ(error_of(run("mkdir", {{"path", (source / "New").string()}})), refusal(source / "New"));
  EXPECT_EQ(error_of(run("mkdir", {{"path", (source / "New/Deeper").string()}, {"recursive", true}})), refusal(source / "New/Deeper"));
  EXPECT_TRUE(fs::exists(top));
  EXPECT_FALSE(fs::exists(source / "New"));
  // Nor does the vault's own grant change: it is still read and written as before.
  EXPECT_TRUE(run("mkdir", {{"path", (v / "Inside").string()}}).ok());
}

TEST_F(ImportSourceTest, ACancelOrANewPickEndsTheSourceBefore) {
  test::write_text(dir.path / "Other" / "b.md", "b");
  ASSERT_TRUE(pick(source).ok());
  ASSERT_EQ(read_one(source / "Top.md").first, 0);
  ASSERT_TRUE(pick(dir.path / "Other").ok());
  EXPECT_EQ(read_one(source / "Top.md"), std::make_pair(1, refusal(source / "Top.md")));
  EXPECT_EQ(read_one(fs::canonical(dir.path / "Other/b.md")).first, 0);

  dialogs.chosen = {};
  Answer cancelled = test::call(f, fake.main, json_request(kOpenImportFolder, Json::object()));
  ASSERT_TRUE(cancelled.ok()) << error_of(cancelled);
  EXPECT_TRUE(cancelled.value.is_null());
  EXPECT_EQ(read_one(fs::canonical(dir.path / "Other/b.md")).first, 1);
}

TEST_F(ImportSourceTest, FoldersRefusedAsRootsAreRefusedWithTheHostsReason) {
  fs::create_directories(dir.path / "home" / "u" / ".ssh");
  const fs::path home = fs::canonical(dir.path / "home" / "u");
  test::write_text(home / "Заметки" / "n.md", "n");
  HomeAt at(home);
  ASSERT_TRUE(pick(source).ok());
  const fs::path above = fs::canonical(dir.path / "home");
  struct Case {
    fs::path folder;
    std::string error;
  };
  const Case cases[] = {
      {above, above.string() + " — в нём лежит " + home.string() + "; выберите папку внутри него"},
      {home, home.string() + " — домашний каталог целиком; выберите папку внутри него"},
      {home / ".ssh", (home / ".ssh").string() + " — каталог настроек, в нём нельзя хранить заметки"},
      {"/", "/ — системный каталог, в нём нельзя хранить заметки"},
      {dir.path / "missing", "не удалось открыть каталог " + (dir.path / "missing").string() + ": No such file or directory (os error 2)"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(error_of(pick(c.folder)), c.error) << c.folder;
    // The refusal leaves nothing readable, not even the source picked before.
    EXPECT_EQ(read_one(source / "Top.md").first, 1) << c.folder;
  }
  EXPECT_TRUE(pick(home / "Заметки").ok());
}

// Permission bits hold for this test as they do for a user: a test run as root gives up its
// override of them (on its own thread and on the pool's, which take the thread's capabilities when
// they are started), and takes it back at the end.
struct WithoutFileOverride {
  __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct before[2]{};
  bool dropped = false;
  WithoutFileOverride() {
    if (::geteuid() != 0 || ::syscall(SYS_capget, &head, before) != 0) return;
    __user_cap_data_struct less[2] = {before[0], before[1]};
    less[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped = ::syscall(SYS_capset, &head, less) == 0;
  }
  ~WithoutFileOverride() {
    if (dropped) ::syscall(SYS_capset, &head, before);
  }
};

// The override goes before the pool's threads are started.
struct UnreadableInSourceTest : WithoutFileOverride, ImportSourceTest {
  std::vector<fs::path> locked;
  void lock(const fs::path &p, mode_t mode) {
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    locked.push_back(p);
  }
  void TearDown() override {
    for (const auto &p : locked) ::chmod(p.c_str(), 0700);
  }
  // Each entry of the picked folder's tree read for an import: its path, and its failure's text
  // when it could not be read.
  std::vector<std::pair<std::string, std::string>> import_tree() {
    Answer a = run("read_tree", {{"path", source.string()}, {"listUnreadable", true}});
    EXPECT_TRUE(a.ok()) << error_of(a);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &e : a.value) out.emplace_back(e["path"].get<std::string>(), e.value("unreadable", std::string()));
    return out;
  }
};

TEST_F(UnreadableInSourceTest, AnUnreadableFolderIsListedAsSuchAndTheRestIsRead) {
  ASSERT_TRUE(dropped || ::geteuid() != 0) << "a test run as root could not give up its override";
  test::write_text(source / "lost+found" / "old.md", "old");
  test::write_text(source / "Closed" / "inner.md", "inner");
  test::write_text(source / "Shut" / "x.md", "x");
  lock(source / "lost+found", 0);
  // Read without search: its names are there, but none of them can be looked at.
  lock(source / "Closed", 0400);
  // Search without read: it cannot be listed.
  lock(source / "Shut", 0100);
  ASSERT_TRUE(pick(source).ok());
  const std::string denied = ": Permission denied (os error 13)";
  using Listed = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(import_tree(), (Listed{{"Closed", ""},
                                   {"Closed/inner.md", (source / "Closed/inner.md").string() + denied},
                                   {"Notes", ""},
                                   {"Notes/a.md", ""},
                                   {"Notes/link.md", ""},
                                   {"Shut", (source / "Shut").string() + denied},
                                   {"Top.md", ""},
                                   {"lost+found", (source / "lost+found").string() + denied}}));
  // The rest reads as before.
  EXPECT_EQ(read_one(source / "Top.md"), std::make_pair(0, std::string("# Top")));
  // Without the import's ask, the tree is refused whole as before (the vault's own listing).
  EXPECT_EQ(error_of(run("read_tree", {{"path", source.string()}})), (source / "Closed/inner.md").string() + denied);
}

} // namespace
} // namespace pernoka
