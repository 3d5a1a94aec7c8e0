/*
 * Follows a file named on the command line through three stages: picking the paths out of the
 * arguments, announcing them to the page, and reading one back. OpenedFiles links the last two
 * stages, since a read succeeds only for a path announced earlier. The tests build real files,
 * links and pipes in a temporary folder, and a fake host records what reaches the page and the
 * window.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "fakes.h"
#include "lib/file_args.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::TempDir;

struct FileArgsTest : ::testing::Test {
  TempDir dir;
  // Only builds the name; file() below also creates it, so path() alone serves for files that must
  // be missing.
  std::string path(const std::string &name) { return (dir.path / name).string(); }
  std::string file(const std::string &name, const std::string &text = "# note\n") {
    std::ofstream(dir.path / name) << text;
    return path(name);
  }
};

TEST_F(FileArgsTest, CollectsExistingRegularFilesAfterTheProgramInOrder) {
  std::string a = file("a.md"), b = file("b.txt"), dash = file("-x.md");
  std::filesystem::create_directory(dir.path / "folder");
  std::filesystem::create_symlink(dir.path / "b.txt", dir.path / "link.md");
  std::filesystem::create_symlink(dir.path / "folder", dir.path / "folder-link");
  std::filesystem::create_symlink(dir.path / "gone", dir.path / "dangling.md");
  // The same file a stands first and last: position 0 is skipped as the program, while the last
  // one is taken. Of the rest only b and link.md lead to regular files, and the link keeps its own
  // name in the result instead of becoming b.txt.
  LaunchArgs args = {a, // the program path is never a file
                     b, "-x", "--tray", path("folder"), path("folder-link"), path("link.md"),
                     path("dangling.md"), path("missing.md"), "", a};
  EXPECT_EQ(collect_file_arguments(args), (std::vector<std::string>{b, path("link.md"), a}));
  // An argument that begins with "-" is never a file, even when such a file exists.
  EXPECT_TRUE(collect_file_arguments({"pernoka", "-x.md"}, dir.path.string()).empty());
  // The dash rule looks at the start of the argument, not of the file name: this absolute path
  // begins with "/", so -x.md is taken.
  EXPECT_EQ(collect_file_arguments({"pernoka", dash}), std::vector<std::string>{dash});
}

TEST_F(FileArgsTest, RelativePathsStayAsGivenOrResolveAgainstTheSecondLaunchFolder) {
  file("r.md");
  // There is no folder "sub", so the third form can only match if ".." is folded in the text
  // before the disk is asked. All four forms end as one path, and the repeats are kept.
  LaunchArgs args = {"pernoka", "r.md", "./r.md", "sub/../r.md", path("r.md")};
  auto resolved = collect_file_arguments(args, dir.path.string());
  EXPECT_EQ(resolved, (std::vector<std::string>{path("r.md"), path("r.md"), path("r.md"), path("r.md")}));
  // Against the process's own folder, where r.md does not exist, nothing is taken but the
  // absolute path, kept unchanged.
  EXPECT_EQ(collect_file_arguments(args), (std::vector<std::string>{path("r.md")}));
}

TEST_F(FileArgsTest, OpenFileArgumentsShowsTheWindowAndAnnouncesOnceOrDoesNothing) {
  FakeHost fh(dir.path);
  OpenedFiles opened;
  open_file_arguments(fh.host, opened, {"pernoka", "--tray", path("nothing.md")}, Delivery::AtOnce);
  // Runs whatever was posted, so the empty lists below mean that nothing was sent, not that it is
  // still queued.
  fh.main.drain();
  EXPECT_TRUE(fh.page.seen.empty());
  EXPECT_TRUE(fh.window.calls().empty());

  std::string a = file("a.md"), b = file("b.md");
  open_file_arguments(fh.host, opened, {"pernoka", a, b}, Delivery::AtOnce);
  fh.main.drain();
  // Two files make one event carrying both paths, not one event per file.
  ASSERT_EQ(fh.page.seen.size(), 1u);
  EXPECT_EQ(fh.page.seen[0].first, "pernoka://open-file");
  EXPECT_EQ(fh.page.seen[0].second, Json::array({a, b}));
  EXPECT_EQ(fh.window.calls(), (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_TRUE(opened.announced(a));
  EXPECT_FALSE(opened.announced(path("nothing.md")));
}

TEST_F(FileArgsTest, ReadsOnlyAnnouncedFilesWholeAndAnswersNullForAVanishedOne) {
  OpenedFiles opened;
  // The first 16 bytes are six two-byte letters (12), the zero byte, then three more bytes: one
  // whole letter and half of the next. The read must therefore neither stop at the zero nor
  // require valid UTF-8.
  std::string text = std::string("привет\0мир", 16);
  std::string a = file("a.md", text), secret = file("secret.txt", "no");
  // Announcing does not need the file to exist: gone.md is never created, and pipe.md appears only
  // later, as a pipe.
  opened.announce({a, path("gone.md"), path("pipe.md")});

  Answer read = read_opened_file(opened, a);
  ASSERT_EQ(read.kind, Answer::Kind::Raw);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), text);

  Answer refused = read_opened_file(opened, secret);
  EXPECT_FALSE(refused.ok());
  // rfind from position 0 tests for a prefix: the error starts with the path.
  EXPECT_EQ(refused.error.rfind(secret + ": ", 0), 0u) << refused.error;

  Answer gone = read_opened_file(opened, path("gone.md"));
  EXPECT_EQ(gone.kind, Answer::Kind::Value);
  EXPECT_TRUE(gone.value.is_null());

  // A path replaced by a pipe is refused at once instead of hanging the read.
  ASSERT_EQ(mkfifo(path("pipe.md").c_str(), 0600), 0);
  Answer pipe = read_opened_file(opened, path("pipe.md"));
  EXPECT_FALSE(pipe.ok());
}

TEST_F(FileArgsTest, RefusesFilesOverTheLimitWithAClearText) {
  OpenedFiles opened;
  std::string exact = path("exact.md"), over = path("over.md");
  // The limit is inclusive: a file of exactly kOpenedFileLimit bytes is read whole, and one byte
  // more is refused.
  for (auto [name, size] : {std::pair{exact, kOpenedFileLimit}, std::pair{over, kOpenedFileLimit + 1}}) {
    std::ofstream(name).close();
    ASSERT_EQ(::truncate(name.c_str(), static_cast<off_t>(size)), 0); // sparse: no real disk use
  }
  opened.announce({exact, over});
  Answer big = read_opened_file(opened, over);
  ASSERT_FALSE(big.ok());
  EXPECT_NE(big.error.find("200 МБ"), std::string::npos) << big.error;
  Answer fits = read_opened_file(opened, exact);
  ASSERT_TRUE(fits.ok()) << fits.error;
  EXPECT_EQ(fits.bytes.size(), kOpenedFileLimit);
}

} // namespace
} // namespace pernoka
