// The facility's reads of many paths at once: the folder tree and the batch of files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs_facility_fixture.h"
#include "vault/fd.h"
#include "vault/fs_bulk.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::error_of;
using test::json_request;

// One entry of a read_files answer.
struct Entry {
  int status;
  std::string bytes;
  bool operator==(const Entry &) const = default;
};

std::ostream &operator<<(std::ostream &o, const Entry &e) { return o << "{" << e.status << ", " << e.bytes << "}"; }

// Splits an answer into its entries; a malformed tail is an entry of status -1.
std::vector<Entry> entries_of(const Bytes &b) {
  std::vector<Entry> out;
  std::size_t at = 0;
  while (at < b.size()) {
    if (b.size() - at < 5) return out.push_back({-1, "short head"}), out;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= std::uint32_t{b[at + 1 + std::size_t(i)]} << (8 * i);
    if (b.size() - at - 5 < n) return out.push_back({-1, "short body"}), out;
    out.push_back({b[at], std::string(b.begin() + long(at + 5), b.begin() + long(at + 5 + n))});
    at += 5 + n;
  }
  return out;
}

struct FsBulkReadsTest : test::FsFacilityFixture {
  Answer tree(const fs::path &p) { return run("read_tree", {{"path", p.string()}}); }
  std::vector<Entry> files(const std::vector<fs::path> &paths, Json cap = nullptr) {
    Json list = Json::array();
    for (const auto &p : paths) list.push_back(p.string());
    Json args{{"paths", list}};
    if (!cap.is_null()) args["maxBytes"] = cap;
    Answer a = run("read_files", args);
    EXPECT_EQ(a.kind, Answer::Kind::Raw) << error_of(a);
    return entries_of(a.bytes);
  }
};

// Each entry without its time, which the test checks on its own.
Json without_mtime(Json listing) {
  for (auto &e : listing) {
    EXPECT_TRUE(e["mtime"].is_number()) << e;
    e.erase("mtime");
  }
  return listing;
}

Json entry(const std::string &path, const char *kind, std::uint64_t size) {
  return Json{{"path", path},
              {"isFile", std::string(kind) == "file"},
              {"isDirectory", std::string(kind) == "dir"},
              {"isSymlink", std::string(kind) == "link"},
              {"size", size}};
}

TEST_F(FsBulkReadsTest, TreeListsEverythingBelowDepthFirstAndNeverFollowsLinks) {
  test::write_text(v / "b.md", "bee");
  test::write_text(v / "a/z.md", "zz");
  test::write_text(v / "a/deep/x.md", "x");
  test::write_text(v / ".pernoka/index.json", "{}");
  fs::create_directory_symlink(outside, v / "out");
  fs::create_symlink(outside / "secret.txt", v / "a/secret-link.md");

  Answer listing = tree(v);
  ASSERT_TRUE(listing.ok()) << listing.error;
  const std::uint64_t link_size = fs::read_symlink(v / "out").string().size();
  const std::uint64_t file_link_size = fs::read_symlink(v / "a/secret-link.md").string().size();
  Json got = without_mtime(listing.value);
  for (auto &e : got) {
    if (e["isDirectory"] == true) e["size"] = 0; // a folder's size is the file system's own
  }
  EXPECT_EQ(got, Json::array({
                     entry(".pernoka", "dir", 0),
                     entry(".pernoka/index.json", "file", 2),
                     entry("a", "dir", 0),
                     entry("a/deep", "dir", 0),
                     entry("a/deep/x.md", "file", 1),
                     entry("a/secret-link.md", "link", file_link_size),
                     entry("a/z.md", "file", 2),
                     entry("b.md", "file", 3),
                     entry("out", "link", link_size),
                 }));

  // A sub-folder lists relative to itself; a link inside the vault to a folder is followed only
  // when it is the folder asked for, as read_dir does.
  Answer sub = tree(v / "a/deep");
  ASSERT_TRUE(sub.ok()) << sub.error;
  EXPECT_EQ(without_mtime(sub.value), Json::array({entry("x.md", "file", 1)}));
  EXPECT_EQ(tree(v / "b.md").error, (v / "b.md").string() + ": Not a directory (os error 20)");
  EXPECT_EQ(tree(v / "nope").error, (v / "nope").string() + ": No such file or directory (os error 2)");
}

TEST_F(FsBulkReadsTest, TreeAndBatchStayInsideTheGrantedRoots) {
  fs::create_directory_symlink(outside, v / "out");
  const std::string dotted = v.string() + "/../" + outside.filename().string();
  for (const std::string &p : {outside.string(), (v / "out").string(), dotted, v.parent_path().string(), std::string("/")}) {
    EXPECT_EQ(error_of(run("read_tree", {{"path", p}})), p + ": путь вне открытых каталогов") << p;
  }

  test::write_text(v / "in.md", "inside");
  EXPECT_EQ(files({outside / "secret.txt", v / "out/secret.txt", v / "in.md"}),
            (std::vector<Entry>{{1, refusal(outside / "secret.txt")}, {1, refusal(v / "out/secret.txt")}, {0, "inside"}}));
}

TEST_F(FsBulkReadsTest, AnEntryThatVanishesMidListingIsLeftOut) {
  test::write_text(v / "a.md", "a");
  test::write_text(v / "b.md", "b");
  test::write_text(v / "sub/c.md", "c");
  test::write_text(v / "z.md", "z");
  Fd root(::open(v.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(root);

  // The names are read first; then, before each is looked at, the test removes what comes later.
  Json listing = list_folder_tree(root.get(), v.string(), [&](const std::string &relative) {
    if (relative == "a.md") {
      fs::remove(v / "b.md");
      fs::remove_all(v / "sub");
    }
  });
  Json paths = Json::array();
  for (const auto &e : listing) paths.push_back(e["path"]);
  EXPECT_EQ(paths, Json::array({"a.md", "z.md"}));

  // A folder swapped for a link between its listing and its opening is left out, not followed.
  test::write_text(v / "sub/c.md", "c");
  Json swapped = list_folder_tree(root.get(), v.string(), [&](const std::string &relative) {
    if (relative == "sub") {
      fs::remove_all(v / "sub");
      fs::create_directory_symlink(outside, v / "sub");
    }
  });
  for (const auto &e : swapped) EXPECT_NE(e["path"], "sub/secret.txt") << swapped;
}

TEST_F(FsBulkReadsTest, BatchAnswersEachPathInOrderWithTheTextsOfReadFile) {
  test::write_text(v / "a.md", "alpha");
  test::write_text(v / "empty.md", "");
  fs::create_directories(v / "folder");
  ASSERT_EQ(::mkfifo((v / "pipe").c_str(), 0600), 0);
  const fs::path missing = v / "missing.md";
  const std::string binary("\0\xff\x01", 3);
  test::write_text(v / "bin", binary);

  auto got = files({v / "a.md", missing, v / "empty.md", v / "folder", v / "pipe", v / "bin", v / "a.md"});
  EXPECT_EQ(got, (std::vector<Entry>{
                     {0, "alpha"},
                     {1, error_of(run("read_file", {{"path", missing.string()}}))},
                     {0, ""},
                     {1, (v / "folder").string() + ": Is a directory (os error 21)"},
                     {1, (v / "pipe").string() + ": не обычный файл"},
                     {0, binary},
                     {0, "alpha"},
                 }));
  EXPECT_EQ(got[1].bytes, missing.string() + ": No such file or directory (os error 2)");
  EXPECT_TRUE(files({}).empty());

  struct Bad {
    Json args;
    std::string error;
  } bad[] = {
      {Json::object(), "command plugin:fs|read_files missing required key paths"},
      {{{"paths", "a.md"}}, "invalid args `paths` for command `plugin:fs|read_files`: expected a sequence of strings"},
      {{{"paths", {1}}}, "invalid args `paths` for command `plugin:fs|read_files`: expected a sequence of strings"},
      {{{"paths", Json::array()}, {"maxBytes", "many"}},
       "invalid args `maxBytes` for command `plugin:fs|read_files`: invalid type: string, expected a number"},
  };
  for (const auto &b : bad) EXPECT_EQ(error_of(run("read_files", b.args)), b.error) << b.args;
}

TEST_F(FsBulkReadsTest, BatchStopsBeforeTheEntryThatPassesTheCapButAnswersOne) {
  test::write_text(v / "ten.md", std::string(10, 't'));  // 15 bytes as an entry
  test::write_text(v / "four.md", std::string(4, 'f'));  // 9 bytes
  test::write_text(v / "big.md", std::string(100, 'b')); // 105 bytes
  const std::vector<fs::path> all{v / "ten.md", v / "four.md", v / "big.md"};
  struct Case {
    Json cap;
    std::size_t entries;
  } cases[] = {
      {24, 2},   // exactly the first two
      {23, 1},   // one byte short of the second
      {1, 1},    // the first always comes, whatever its size
      {0, 1},    // and so for a cap that admits nothing
      {-5, 1},   //
      {129, 3},  // everything, to the byte
      {nullptr, 3},
  };
  for (const auto &c : cases) EXPECT_EQ(files(all, c.cap).size(), c.entries) << c.cap;
  // An error text counts like bytes: the missing file's entry does not fit after the first.
  EXPECT_EQ(files({v / "four.md", v / "missing.md"}, 9 + 5 + 10).size(), 1u);
  // The first entry is answered even when it alone is larger than the cap.
  EXPECT_EQ(files({v / "big.md", v / "four.md"}, 16), (std::vector<Entry>{{0, std::string(100, 'b')}}));
}

// A tree deeper than the limit is refused with a text, not walked on the thread's stack (8,000
// levels crashed the host); exactly the limit is listed.
TEST_F(FsBulkReadsTest, TreeRefusesNestingPastTheLimitWithoutCrashing) {
  // Made with relative steps: no path names the bottom of 8,000 levels.
  auto nest = [](const fs::path &top, std::size_t levels) {
    Fd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY));
    for (std::size_t i = 0; i < levels; ++i) {
      ASSERT_EQ(::mkdirat(dir.get(), "d", 0755), 0);
      dir = Fd(::openat(dir.get(), "d", O_RDONLY | O_DIRECTORY));
      ASSERT_TRUE(dir);
    }
  };
  fs::create_directories(v / "limit");
  fs::create_directories(v / "deep");
  nest(v / "limit", kTreeMaxDepth - 1); // "limit" itself is the first level
  nest(v / "deep", 8000);

  Answer limit = tree(v / "limit");
  ASSERT_TRUE(limit.ok()) << limit.error;
  EXPECT_EQ(limit.value.size(), kTreeMaxDepth - 1);
  std::string bottom = v.string() + "/deep";
  for (std::size_t i = 0; i < kTreeMaxDepth; ++i) bottom += "/d"; // "deep" is the first level
  EXPECT_EQ(error_of(tree(v)), v.string() + ": каталоги вложены глубже 128 уровней: " + bottom);
  EXPECT_TRUE(tree(v / "limit").ok()); // the host goes on
  // Removed the same way, for the fixture's clean-up.
  ASSERT_EQ(std::system(("rm -rf '" + (v / "deep").string() + "'").c_str()), 0);
}

// Names that are not UTF-8 would read as text like one another (and like a real U+FFFD name): they
// are left out, with their subtrees, and never answered under another file's path.
TEST_F(FsBulkReadsTest, NamesThatAreNotUtf8AreLeftOutNotMerged) {
  test::write_text(v / "bad-\xff.md", "ff");
  test::write_text(v / "bad-\xfe.md", "fe");
  test::write_text(v / "bad-\xef\xbf\xbd.md", "real");
  test::write_text(v / "dir-\xc3/inner.md", "inner");
  Answer listed = tree(v);
  ASSERT_TRUE(listed.ok()) << listed.error;
  EXPECT_EQ(without_mtime(listed.value), (Json{entry("bad-\xef\xbf\xbd.md", "file", 4)}));
  Answer dir = run("read_dir", {{"path", v.string()}});
  ASSERT_TRUE(dir.ok()) << dir.error;
  ASSERT_EQ(dir.value.size(), 1u);
  EXPECT_EQ(dir.value[0]["name"], "bad-\xef\xbf\xbd.md");
  EXPECT_EQ(run("read_file", {{"path", (v / "bad-\xef\xbf\xbd.md").string()}}).bytes, (Bytes{'r', 'e', 'a', 'l'}));
}

TEST_F(FsBulkReadsTest, ReadsRefusePipesHugeFilesAndOverlongPathsBeforeAnyWork) {
  ASSERT_EQ(::mkfifo((v / "pipe").c_str(), 0600), 0);
  // Sparse: a size of 1 GiB costs no disk. Exactly 1 GiB is refused already.
  const fs::path huge = v / "huge.bin";
  test::write_text(huge, "");
  fs::resize_file(huge, std::uintmax_t{1} << 30);

  EXPECT_EQ(error_of(run("read_file", {{"path", (v / "pipe").string()}})), (v / "pipe").string() + ": не обычный файл");
  EXPECT_EQ(error_of(run("read_file", {{"path", huge.string()}})),
            huge.string() + ": файл в 1 ГиБ и больше не читается целиком");
  EXPECT_EQ(files({huge}), (std::vector<Entry>{{1, huge.string() + ": файл в 1 ГиБ и больше не читается целиком"}}));

  // 100,000 segments: refused from its length alone, in the system's own words.
  std::string segments;
  for (int i = 0; i < 100'000; ++i) segments += "/a";
  const std::string deep = v.string() + segments;
  const std::string too_long = deep + ": File name too long (os error 36)";
  for (const char *command : {"read_file", "read_dir", "read_tree", "stat", "exists", "mkdir", "remove"}) {
    EXPECT_EQ(error_of(run(command, {{"path", deep}})), too_long) << command;
  }
  EXPECT_EQ(files({deep}), (std::vector<Entry>{{1, too_long}}));
}

} // namespace
} // namespace pernoka
