#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "lib/command_table.h"
#include "vault/fs_facility.h"
#include "vault/vault_commands.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::error_of;
using test::json_request;
using test::raw_request;

struct VaultCommandsTest : ::testing::Test {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  Dispatcher d{fake.host};
  GrantTable grants;
  Facilities f{fake.host, grants};
  fs::path vault = dir.path / "Vault";

  void SetUp() override {
    install_host_commands(d);
    install_vault_commands(d);
    install_fs_facility(f);
    fs::create_directories(vault);
  }
  Answer run(Request r) { return call(d, fake.main, std::move(r)); }
  Answer open(const fs::path &folder) { return run(json_request("vault_open", {{"path", folder.string()}})); }
  Answer grant_copy(const Json &path) { return run(json_request("vault_grant_root", {{"path", path}})); }
  Answer write(const std::string &relative, const std::string &body, std::map<std::string, std::string> extra = {}) {
    extra["x-vault-path"] = relative;
    return run(raw_request("vault_write_atomic", std::move(extra), body));
  }
  Answer read_file(const fs::path &p) { return call(f, fake.main, json_request("plugin:fs|read_file", {{"path", p.string()}})); }
};

TEST_F(VaultCommandsTest, WriteChecksComeInTheirOrder) {
  struct Case {
    const char *what;
    Request request;
    std::string error;
  } cases[] = {
      {"JSON body with a valid header, no vault", make_request("vault_write_atomic", {{"x-vault-path", "a.md"}, {"Content-Type", "application/json"}}, {}),
       "тело запроса должно быть бинарным"},
      {"raw body without the header, no vault", raw_request("vault_write_atomic", {}, "x"), "в запросе нет заголовка x-vault-path"},
      {"undecodable header before the body check", make_request("vault_write_atomic", {{"x-vault-path", "a%4"}, {"Content-Type", "application/json"}}, {}),
       "обрезанная последовательность в пути: a%4"},
      {"a good write before vault_open", raw_request("vault_write_atomic", {{"x-vault-path", "a.md"}}, "x"), "vault не открыт"},
      {"a rule refusal waits for the vault", raw_request("vault_write_atomic", {{"x-vault-path", ""}}, "x"), "vault не открыт"},
  };
  for (auto &c : cases) EXPECT_EQ(error_of(run(std::move(c.request))), c.error) << c.what;

  ASSERT_TRUE(open(vault).ok());
  EXPECT_EQ(error_of(write("", "x")), "пустой путь");
  EXPECT_EQ(error_of(write("a//b", "x")), "пустой сегмент пути: a//b");
  EXPECT_EQ(error_of(write("a%00b", "x")), "недопустимый сегмент пути: " + std::string("a\0b", 3));
  EXPECT_TRUE(fs::is_empty(vault));
}

TEST_F(VaultCommandsTest, OpenAnswersTheCanonicalRootAndRootFollows) {
  EXPECT_TRUE(run(json_request("vault_root", Json::object())).value.is_null());
  fs::create_symlink(vault, dir.path / "link");
  Answer opened = open(dir.path / "link" / ".");
  ASSERT_TRUE(opened.ok()) << opened.error;
  const std::string canonical = fs::canonical(vault).string();
  EXPECT_EQ(opened.value, canonical);
  EXPECT_EQ(run(json_request("vault_root", Json::object())).value, canonical);
}

TEST_F(VaultCommandsTest, FailedOpensKeepThePreviousRoot) {
  ASSERT_TRUE(open(vault).ok());
  const std::string root = fs::canonical(vault).string();
  const std::string missing = (dir.path / "missing").string();
  EXPECT_EQ(error_of(open(missing)), "не удалось открыть каталог " + missing + ": No such file or directory (os error 2)");
  test::write_text(dir.path / "note.md", "x");
  EXPECT_EQ(error_of(open(dir.path / "note.md")), fs::canonical(dir.path / "note.md").string() + " — не каталог");
  EXPECT_EQ(run(json_request("vault_root", Json::object())).value, root);
  EXPECT_EQ(error_of(run(json_request("vault_open", Json::object()))), "command vault_open missing required key path");
}

// The environment of one test, restored afterwards.
struct ScopedEnv {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const std::string &name, const std::string &value) {
    const char *old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
};

// A folder becomes a root only when the user chose it: picked in the folder dialog this run (it
// and what lies below it), or accepted as a root before (kept in the host's own file). The page
// naming a folder is not enough, for the vault or the copy.
TEST_F(VaultCommandsTest, RootsOnlyWhereTheUserChose) {
  test::TempDir other;
  const fs::path picked = other.path / "Picked", below = other.path / "Picked" / "Below", unpicked = other.path / "Unpicked";
  for (const auto &folder : {below, unpicked}) fs::create_directories(folder);
  const std::string refusal = fs::canonical(unpicked).string() + " — эту папку не выбирали в диалоге; выберите её ещё раз";
  EXPECT_EQ(error_of(open(unpicked)), refusal);
  EXPECT_EQ(error_of(grant_copy(unpicked.string())), refusal);
  EXPECT_TRUE(run(json_request("vault_root", Json::object())).value.is_null());

  const fs::path kept = other.path / "roots.json";
  fake.vault.consent.keep_in(kept);
  fake.vault.consent.picked(picked.string());
  EXPECT_EQ(open(picked).value, fs::canonical(picked).string());
  EXPECT_EQ(grant_copy(below.string()).value, fs::canonical(below).string());
  EXPECT_EQ(error_of(open(unpicked)), refusal);

  // A later run: what was accepted opens again without a dialog; nothing else does.
  VaultRoot next;
  next.consent.keep_in(kept);
  EXPECT_TRUE(open_vault_root(next, picked.string()));
  EXPECT_TRUE(open_vault_root(next, below.string()));
  EXPECT_EQ(open_vault_root(next, unpicked.string()).error, refusal);
  // A damaged record opens nothing and breaks nothing.
  test::write_text(kept, "{not json");
  VaultRoot damaged;
  damaged.consent.keep_in(kept);
  EXPECT_FALSE(open_vault_root(damaged, picked.string()));
}

// The folders of the user's and the desktop's settings never become roots, even when picked: home's
// hidden folders, the XDG configuration, data, state and cache folders, the autostart folders, and
// what lies below them or holds them.
TEST_F(VaultCommandsTest, SettingsFoldersAreNeverRoots) {
  test::TempDir other;
  const fs::path home = other.path / "home", xdg = other.path / "xdg";
  for (const char *sub : {"home/.ssh", "home/.config/autostart", "home/.local/share/x", "home/.local/state", "home/Notes",
                          "xdg/config/ru.tovlo.pernoka", "xdg/data", "xdg/state", "xdg/cache", "etc-xdg/autostart"})
    fs::create_directories(other.path / sub);
  ScopedEnv env;
  env.set("HOME", home.string());
  env.set("XDG_CONFIG_HOME", (xdg / "config").string());
  env.set("XDG_DATA_HOME", (xdg / "data").string());
  env.set("XDG_STATE_HOME", (xdg / "state").string());
  env.set("XDG_CACHE_HOME", (xdg / "cache").string());
  env.set("XDG_CONFIG_DIRS", (other.path / "etc-xdg").string());
  fake.vault.consent.picked(other.path.string()); // the user picked them all
  const std::string settings = " — каталог настроек, в нём нельзя хранить заметки";
  struct Case {
    fs::path folder;
    std::string error;
  } cases[] = {
      {home / ".ssh", settings},
      {home / ".config", settings},
      {home / ".config/autostart", settings},
      {home / ".local/share/x", settings},
      {home / ".local/state", settings},
      {xdg / "config", settings},
      {xdg / "config/ru.tovlo.pernoka", settings},
      {xdg / "data", settings},
      {xdg / "state", settings},
      {xdg / "cache", settings},
      {other.path / "etc-xdg/autostart", settings},
      {home, " — домашний каталог целиком; выберите папку внутри него"},
      {xdg, " — в нём лежит " + (xdg / "config").string() + "; выберите папку внутри него"},
      {other.path, " — в нём лежит " + home.string() + "; выберите папку внутри него"},
  };
  for (const auto &c : cases) {
    const std::string want = fs::canonical(c.folder).string() + c.error;
    EXPECT_EQ(error_of(open(c.folder)), want) << c.folder;
    EXPECT_EQ(error_of(grant_copy(c.folder.string())), want) << c.folder;
  }
  // A link to a settings folder is refused where it leads.
  fs::create_directory_symlink(home / ".ssh", home / "Notes" / "keys");
  EXPECT_EQ(error_of(open(home / "Notes" / "keys")), fs::canonical(home / ".ssh").string() + settings);
  EXPECT_EQ(open(home / "Notes").value, fs::canonical(home / "Notes").string());
}

TEST_F(VaultCommandsTest, RawWriteThenReadBackThroughTheFileSystem) {
  ASSERT_TRUE(open(vault).ok());
  // The page encodes the path with encodeURIComponent.
  Answer w = write("Notes%2F%D0%9D%D0%BE%D0%B2%D0%B0%D1%8F%2Fa+b.md", "# Привет\n");
  ASSERT_TRUE(w.ok()) << w.error;
  const fs::path file = fs::canonical(vault) / "Notes" / "Новая" / "a+b.md";
  // The write answers the new file's size and time as a stat of it does.
  Answer s = call(f, fake.main, json_request("plugin:fs|stat", {{"path", file.string()}}));
  ASSERT_TRUE(s.ok()) << s.error;
  EXPECT_EQ(w.value, (Json{{"size", s.value["size"]}, {"mtime", s.value["mtime"]}}));
  EXPECT_EQ(w.value["size"], std::string("# Привет\n").size());
  Answer r = read_file(file);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.kind, Answer::Kind::Raw);
  EXPECT_EQ(test::bytes_text(r.bytes), "# Привет\n");
  EXPECT_TRUE(test::temporaries_in(file.parent_path()).empty());
}

TEST_F(VaultCommandsTest, GrantsFollowTheRolesOfTheRoots) {
  fs::path other = dir.path / "Other", copy = dir.path / "Copy";
  fs::create_directories(other);
  fs::create_directories(copy);
  test::write_text(vault / "a.md", "A");
  test::write_text(copy / "c.md", "C");
  const fs::path a = fs::canonical(vault), c = fs::canonical(copy);

  ASSERT_TRUE(open(vault).ok());
  EXPECT_TRUE(read_file(a / "a.md").ok());
  EXPECT_EQ(error_of(read_file(c / "c.md")), (c / "c.md").string() + ": путь вне открытых каталогов");

  // The sync copy: a second root, written by naming it, while the vault stays.
  Answer granted = grant_copy(copy.string());
  ASSERT_TRUE(granted.ok()) << granted.error;
  EXPECT_EQ(granted.value, c.string());
  EXPECT_EQ(run(json_request("vault_root", Json::object())).value, a.string());
  ASSERT_TRUE(write("n.md", "copy", {{"x-vault-root", "%2F" + c.relative_path().string()}}).ok());
  EXPECT_EQ(test::read_text(c / "n.md"), "copy");
  EXPECT_FALSE(fs::exists(a / "n.md"));
  EXPECT_EQ(test::bytes_text(read_file(c / "c.md").bytes), "C");
  EXPECT_EQ(error_of(write("n.md", "x", {{"x-vault-root", (dir.path / "Other").string()}})),
            "каталог не открыт для записи: " + (dir.path / "Other").string());

  // Switching the vault withdraws the old vault's grants; the copy keeps its own.
  ASSERT_TRUE(open(other).ok());
  EXPECT_EQ(error_of(read_file(a / "a.md")), (a / "a.md").string() + ": путь вне открытых каталогов");
  EXPECT_TRUE(read_file(c / "c.md").ok());
  Answer remove = call(f, fake.main, json_request("plugin:fs|remove", {{"path", (a / "a.md").string()}}));
  EXPECT_FALSE(remove.ok());
  EXPECT_TRUE(fs::exists(a / "a.md"));

  // A root held by the copy stays granted when the vault moves away from it.
  ASSERT_TRUE(grant_copy(vault.string()).ok());
  EXPECT_TRUE(read_file(a / "a.md").ok());
  EXPECT_EQ(error_of(read_file(c / "c.md")), (c / "c.md").string() + ": путь вне открытых каталогов");

  // null ends the copy's role.
  ASSERT_TRUE(grant_copy(nullptr).ok());
  EXPECT_FALSE(read_file(a / "a.md").ok());
  EXPECT_EQ(error_of(write("n.md", "x", {{"x-vault-root", a.string()}})), "каталог не открыт для записи: " + a.string());
}

// A page loaded again asks which copy the host still holds: the root as granted, through a change of
// the vault, until the copy's role ends; a new run of the host holds none, though the folder is kept
// as chosen.
TEST_F(VaultCommandsTest, CopyRootIsAnsweredWhileTheHostHoldsIt) {
  const fs::path copy = dir.path / "Copy", other = dir.path / "Other";
  fs::create_directories(copy);
  fs::create_directories(other);
  const fs::path kept = dir.path / "config" / "roots.json";
  fake.vault.consent.keep_in(kept);
  auto copy_root = [&] { return run(json_request("vault_copy_root", Json::object())); };

  ASSERT_TRUE(open(vault).ok());
  EXPECT_TRUE(copy_root().ok());
  EXPECT_TRUE(copy_root().value.is_null());
  Answer granted = grant_copy(copy.string());
  ASSERT_TRUE(granted.ok()) << granted.error;
  EXPECT_EQ(copy_root().value, fs::canonical(copy).string());
  ASSERT_TRUE(open(other).ok());
  EXPECT_EQ(copy_root().value, fs::canonical(copy).string());
  ASSERT_TRUE(grant_copy(nullptr).ok());
  EXPECT_TRUE(copy_root().value.is_null());

  ASSERT_TRUE(grant_copy(copy.string()).ok());
  VaultRoot next;
  next.consent.keep_in(kept);
  EXPECT_FALSE(next.copy_root().has_value());
}

} // namespace
} // namespace pernoka
