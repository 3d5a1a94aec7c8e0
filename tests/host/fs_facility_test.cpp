/*
 * Sends file commands through the facility as requests and compares both the answers and the real
 * disk afterwards. The tests go from ordinary work inside the vault, through the exact error
 * texts, to paths and links that lead out of it. The fixture's Outside/secret.txt serves as the
 * witness: after the refused requests and the removals of links it must still hold its text.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "fs_facility_fixture.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::error_of;
using test::json_request;

struct FsFacilityTest : test::FsFacilityFixture {
  // For commands that take a single path; rename has two, so it goes through run() directly.
  Answer on(const std::string &command, const fs::path &p, Json extra = Json::object()) {
    extra["path"] = p.string();
    return run(command, std::move(extra));
  }
};

TEST_F(FsFacilityTest, OperationsInsideTheVault) {
  test::write_text(v / "Notes/a.md", "alpha");
  test::write_text(v / ".pernoka/index.json", "{}");

  EXPECT_EQ(on("exists", v / "Notes/a.md").value, true);
  EXPECT_EQ(on("exists", v / "Notes/missing.md").value, false);
  // A missing parent folder also answers false, not an error.
  EXPECT_EQ(on("exists", v / "Notes/missing/deeper.md").value, false);
  EXPECT_EQ(test::bytes_text(on("read_file", v / ".pernoka/index.json").bytes), "{}");

  ASSERT_TRUE(on("mkdir", v / "x/y/z", {{"recursive", true}}).ok());
  EXPECT_TRUE(fs::is_directory(v / "x/y/z"));
  // With recursive set, a folder that is already there counts as success; without it the same
  // request fails with "File exists", as the table in the next test shows.
  EXPECT_TRUE(on("mkdir", v / "x/y/z", {{"recursive", true}}).ok());
  // Works without recursive because x was made above; only the last segment is new.
  ASSERT_TRUE(on("mkdir", v / "x/w").ok());

  ASSERT_TRUE(run("rename", {{"oldPath", (v / "Notes/a.md").string()}, {"newPath", (v / "x/w/b.md").string()}}).ok());
  EXPECT_EQ(test::read_text(v / "x/w/b.md"), "alpha");

  Answer listing = on("read_dir", v);
  ASSERT_TRUE(listing.ok()) << listing.error;
  Json names = Json::array();
  for (const auto &e : listing.value) names.push_back(e["name"]);
  // The order is part of the check: names come sorted by bytes, "." before "N" before "x", and the
  // next line relies on it by taking index 1 as Notes.
  EXPECT_EQ(names, Json({".pernoka", "Notes", "x"}));
  // Comparing the whole object also proves that an entry has no further keys, such as a size.
  EXPECT_EQ(listing.value[1], Json({{"name", "Notes"}, {"isDirectory", true}, {"isFile", false}, {"isSymlink", false}}));

  Answer st = on("stat", v / "x/w/b.md");
  ASSERT_TRUE(st.ok()) << st.error;
  EXPECT_EQ(st.value["isFile"], true);
  EXPECT_EQ(st.value["isDirectory"], false);
  EXPECT_EQ(st.value["size"], 5);
  auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Times are milliseconds since the epoch; the minute of tolerance absorbs a slow run, yet a
  // value in seconds would miss it by far.
  EXPECT_NEAR(st.value["mtime"].get<double>(), double(now_ms), 60'000.0);
  EXPECT_TRUE(st.value["atime"].is_number());
  EXPECT_EQ(on("stat", v / "x").value["isDirectory"], true);

  ASSERT_TRUE(on("remove", v / "x/w/b.md").ok());
  EXPECT_FALSE(fs::exists(v / "x/w/b.md"));
  ASSERT_TRUE(on("remove", v / "x", {{"recursive", true}}).ok());
  EXPECT_FALSE(fs::exists(v / "x"));
}

TEST_F(FsFacilityTest, FailuresReadAsThePathAndTheSystemText) {
  test::write_text(v / "full/a.md", "a");
  struct Case {
    const char *command;
    Json args;
    std::string error;
  } cases[] = {
      {"read_file", {{"path", (v / "nope.md").string()}}, (v / "nope.md").string() + ": No such file or directory (os error 2)"},
      {"read_file", {{"path", (v / "full").string()}}, (v / "full").string() + ": Is a directory (os error 21)"},
      {"read_dir", {{"path", (v / "full/a.md").string()}}, (v / "full/a.md").string() + ": Not a directory (os error 20)"},
      {"stat", {{"path", (v / "nope.md").string()}}, (v / "nope.md").string() + ": No such file or directory (os error 2)"},
      {"mkdir", {{"path", (v / "full").string()}}, (v / "full").string() + ": File exists (os error 17)"},
      {"mkdir", {{"path", (v / "a/b").string()}}, (v / "a/b").string() + ": No such file or directory (os error 2)"},
      {"remove", {{"path", (v / "full").string()}}, (v / "full").string() + ": Directory not empty (os error 39)"},
      {"remove", {{"path", (v / "nope.md").string()}}, (v / "nope.md").string() + ": No such file or directory (os error 2)"},
      {"rename", {{"oldPath", (v / "nope.md").string()}, {"newPath", (v / "b.md").string()}},
       (v / "nope.md").string() + ": No such file or directory (os error 2)"},
      {"exists", Json::object(), "command plugin:fs|exists missing required key path"},
  };
  // When a rename fails because its source is missing, the text names the old path. The last case
  // has no path at all, so the error names the missing key instead.
  for (auto &c : cases) EXPECT_EQ(error_of(run(c.command, c.args)), c.error) << c.command << " " << c.args;
}

TEST_F(FsFacilityTest, NothingOutsideTheGrantedRoots) {
  const fs::path secret = outside / "secret.txt";
  // Starts with the vault's own path but climbs out through "..", so comparing prefixes of the raw
  // text would let it in.
  const std::string dotted = v.string() + "/../" + outside.filename().string() + "/secret.txt";
  // The length 11 keeps what follows the zero byte. Read as a C string, the path would end at
  // "/a", inside the vault; read whole, its two ".." steps lead out.
  const std::string with_nul = v.string() + std::string("/a\0/../../x", 11);
  for (const std::string &p : {secret.string(), dotted, with_nul, std::string("Vault/a.md"), v.parent_path().string()}) {
    for (const char *command : {"exists", "read_file", "read_dir", "stat", "remove", "mkdir"}) {
      // Even exists answers with the refusal here, not true or false, so the reply does not tell
      // whether something is there.
      EXPECT_EQ(error_of(run(command, {{"path", p}})), p + ": путь вне открытых каталогов") << command << " " << p;
    }
  }
  EXPECT_EQ(error_of(run("rename", {{"oldPath", secret.string()}, {"newPath", (v / "s.txt").string()}})), refusal(secret));
  // n.md does not exist in the vault, yet the answer is the refusal of the new path: both ends are
  // checked before the rename is tried.
  EXPECT_EQ(error_of(run("rename", {{"oldPath", (v).string() + "/n.md"}, {"newPath", (outside / "n.md").string()}})),
            refusal(outside / "n.md"));
  EXPECT_EQ(test::read_text(secret), "secret");
}

TEST_F(FsFacilityTest, LinksLeadingOutAreRefusedAndNeverFollowedByRemoval) {
  fs::create_directory_symlink(outside, v / "out");
  fs::create_symlink(outside / "secret.txt", v / "secret-link.txt");
  test::write_text(v / "real/n.md", "n");
  // A link whose target stays inside the vault is followed, so what counts is where a link leads,
  // not that it is one.
  fs::create_directory_symlink(v / "real", v / "inside");

  EXPECT_EQ(test::bytes_text(on("read_file", v / "inside/n.md").bytes), "n");
  for (const char *command : {"read_file", "stat", "exists"}) {
    EXPECT_EQ(error_of(on(command, v / "secret-link.txt")), refusal(v / "secret-link.txt")) << command;
    EXPECT_EQ(error_of(on(command, v / "out/secret.txt")), refusal(v / "out/secret.txt")) << command;
  }
  EXPECT_EQ(error_of(on("read_dir", v / "out")), refusal(v / "out"));
  // The refusal must come before any folder is made, although new/deeper does not exist yet; the
  // count at the end of the test would show a stray folder.
  EXPECT_EQ(error_of(on("mkdir", v / "out/new/deeper", {{"recursive", true}})), refusal(v / "out/new/deeper"));
  EXPECT_EQ(error_of(on("remove", v / "out/secret.txt")), refusal(v / "out/secret.txt"));

  // Listing shows links as links.
  Answer listing = on("read_dir", v);
  // Without this flag the loop would pass on a listing that left the link out.
  bool saw_link = false;
  for (const auto &e : listing.value) {
    if (e["name"] == "out") {
      saw_link = true;
      EXPECT_EQ(e["isSymlink"], true);
      EXPECT_EQ(e["isDirectory"], false);
    }
  }
  EXPECT_TRUE(saw_link);

  // A folder holding links out is removed with its links, and what they point to stays.
  fs::create_directories(v / "trash");
  fs::create_directory_symlink(outside, v / "trash/out");
  ASSERT_TRUE(on("remove", v / "trash", {{"recursive", true}}).ok());
  // Removal acts on the link itself, so it is allowed although reading through the same link was
  // refused above.
  ASSERT_TRUE(on("remove", v / "secret-link.txt").ok());
  ASSERT_TRUE(on("remove", v / "out", {{"recursive", true}}).ok());
  EXPECT_FALSE(fs::exists(v / "trash"));
  // fs::exists would follow the link and report on its target, so a link left behind needs
  // is_symlink to be noticed.
  EXPECT_FALSE(fs::is_symlink(v / "out"));
  EXPECT_EQ(test::read_text(outside / "secret.txt"), "secret");
  // One entry, secret.txt, is left: nothing was added to Outside or deleted from it.
  EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

} // namespace
} // namespace pernoka
