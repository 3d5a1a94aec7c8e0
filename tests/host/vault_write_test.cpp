/*
 * Drives write_file_atomically on a real temporary folder and checks both the returned error text
 * and what is left on disk: the target's content, stray .tmp files, and an outside folder that
 * must stay empty. The fixture gives a test its own root and a sibling folder outside it. Its
 * write helper passes the root by path, while the swapped-root test keeps one root open across
 * several calls. Limits, mounts, a changed user id and a killed writer are tried in forked
 * children that talk to the test over a pipe. Temporary names and refused roots are checked
 * without writing.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#include "lib/atomic_file.h"
#include "vault/vault_root.h"
#include "vault/vault_write.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

// The span borrows the string's bytes, so the string must outlive it. A temporary, as in
// span_of("x"), lives to the end of the full expression, which covers a write call but not a span
// kept in a variable.
std::span<const std::uint8_t> span_of(const std::string &s) {
  return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

// Folds success and failure into one string, so a failed comparison prints the actual error.
std::string text_of(const std::optional<IoError> &e) { return e ? e->text : "(written)"; }

// Members are initialised in the order they are declared, so dir has to stay ahead of the two
// paths built from it.
struct VaultWriteTest : ::testing::Test {
  test::TempDir dir;
  fs::path root = dir.path / "Vault";
  fs::path outside = dir.path / "Outside";
  void SetUp() override {
    fs::create_directories(root);
    fs::create_directories(outside);
  }
  // The first argument must be a relative path: an absolute one on the right of "/" would replace
  // root instead of extending it.
  std::optional<IoError> write(const fs::path &relative, const std::string &body, const WriteSeams *seams = nullptr) {
    return write_file_atomically(root / relative, root, span_of(body), seams);
  }
};

TEST_F(VaultWriteTest, CreatesMissingFoldersAndReplacesWholeFiles) {
  ASSERT_EQ(text_of(write("a/b/c/note.md", "first")), "(written)");
  EXPECT_EQ(test::read_text(root / "a/b/c/note.md"), "first");
  ASSERT_EQ(text_of(write("a/b/c/note.md", "second, longer")), "(written)");
  EXPECT_EQ(test::read_text(root / "a/b/c/note.md"), "second, longer");
  EXPECT_TRUE(test::temporaries_in(root / "a/b/c").empty());
  // "/" names no file inside a parent folder, which is what the expected text says.
  EXPECT_EQ(write_file_atomically("/", root, span_of("x"))->text, "у пути нет каталога");
}

TEST_F(VaultWriteTest, LinksInsideAreFollowedLinksOutAreRefused) {
  fs::create_directories(root / "real");
  fs::create_directory_symlink(root / "real", root / "inside");
  fs::create_directory_symlink(outside, root / "out");
  ASSERT_EQ(text_of(write("inside/n.md", "in")), "(written)");
  EXPECT_EQ(test::read_text(root / "real/n.md"), "in");

  const std::string refusal = "путь ведёт за пределы vault'а: " + outside.string() + " вне " + root.string();
  EXPECT_EQ(text_of(write("out/n.md", "x")), refusal);
  EXPECT_EQ(text_of(write("out/new/deeper/n.md", "x")), refusal);
  EXPECT_EQ(write("out/n.md", "x")->code, EACCES);
  EXPECT_TRUE(fs::is_empty(outside)); // not even a folder was made there
}

TEST_F(VaultWriteTest, ALinkSwappedInAfterTheCheckCannotRedirectTheWrite) {
  fs::create_directories(root / "sub");
  // Keeps the real folder as sub.moved and puts a link to the outside folder under its old name.
  // The two seams below run this at different moments of one write.
  auto swap = [&] {
    fs::rename(root / "sub", root / "sub.moved");
    fs::create_directory_symlink(outside, root / "sub");
  };
  // The path was still good when it was checked, so the refusal has to come from what the write
  // finds when it opens the folder.
  WriteSeams before_open;
  before_open.after_check = swap;
  EXPECT_EQ(text_of(write("sub/n.md", "x", &before_open)),
            "путь ведёт за пределы vault'а: " + outside.string() + " вне " + root.string());
  EXPECT_TRUE(fs::is_empty(outside));

  // Removes the link only, not the folder it leads to. The real folder must be back under its
  // name, or the second swap would move the wrong thing.
  fs::remove(root / "sub");
  fs::rename(root / "sub.moved", root / "sub");
  WriteSeams after_open;
  after_open.after_folder_open = swap;
  // The folder was already open: the file lands in it, wherever it has been moved to.
  ASSERT_EQ(text_of(write("sub/n.md", "in", &after_open)), "(written)");
  EXPECT_EQ(test::read_text(root / "sub.moved/n.md"), "in");
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(VaultWriteTest, ATargetThatIsALinkIsReplacedNotFollowed) {
  test::write_text(outside / "secret.txt", "keep");
  // The link's target exists and is readable, so a write that followed the link would show up as
  // changed text in secret.txt.
  fs::create_symlink(outside / "secret.txt", root / "n.md");
  ASSERT_EQ(text_of(write("n.md", "note")), "(written)");
  EXPECT_FALSE(fs::is_symlink(root / "n.md"));
  EXPECT_EQ(test::read_text(root / "n.md"), "note");
  EXPECT_EQ(test::read_text(outside / "secret.txt"), "keep");
}

TEST_F(VaultWriteTest, ConcurrentWritesToOneTargetLastRenameWins) {
  constexpr int kThreads = 8, kRounds = 40;
  std::vector<std::string> versions;
  // Each version is 64 KiB of one letter, so a file mixed from two writers equals none of them.
  for (int t = 0; t < kThreads; ++t) versions.push_back(std::string(64 * 1024, char('a' + t)));
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Nobody made the folder "shared" beforehand, so the first writes also race to create it.
      // Errors are only counted here and checked after the join; 8 threads of 40 rounds make 320
      // writes.
      for (int i = 0; i < kRounds; ++i)
        if (write("shared/n.md", versions[static_cast<std::size_t>(t)])) ++failures;
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  std::string final = test::read_text(root / "shared/n.md");
  // Which thread renames last is not fixed, so any one whole version is accepted.
  EXPECT_NE(std::find(versions.begin(), versions.end(), final), versions.end());
  EXPECT_TRUE(test::temporaries_in(root / "shared").empty());
}

TEST(AtomicFileNames, ShortNeverRepeatingAndIndependentOfTheTarget) {
  // Three numbers between a fixed start and ".tmp", the ending that temporaries_in looks for. A
  // change of the ending would make the checks for leftovers pass without seeing anything.
  const std::regex shape(R"(\.pernoka-\d+-\d+-\d+\.tmp)");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    std::string name = temp_name();
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
    EXPECT_LE(name.size(), 64u) << name;
    seen.insert(name);
  }
  // The set drops duplicates, so 1000 entries mean that no name came twice.
  EXPECT_EQ(seen.size(), 1000u);
}

// Names up to the system's 255 bytes are written (a 120-letter Cyrillic title is 243 bytes), and a
// replaced file keeps its permission bits.
TEST_F(VaultWriteTest, LongNamesAndTheReplacedFilesModeSurvive) {
  std::string cyrillic;
  for (int i = 0; i < 120; ++i) cyrillic += "ж";
  // The names are 243, 255 and 254 bytes long; "ж" takes two bytes in UTF-8, so 120 * 2 + 3 = 243.
  // A temporary name made by adding a suffix to the 255-byte one would be over the limit.
  const std::string names[] = {cyrillic + ".md", std::string(255, 'n'), std::string(251, 'x') + ".md"};
  for (const std::string &name : names) {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(text_of(write("Notes/" + name, "first")), "(written)");
    // The second write replaces an existing file, a different case from creating it.
    ASSERT_EQ(text_of(write("Notes/" + name, "second")), "(written)");
    EXPECT_EQ(test::read_text(root / "Notes" / name), "second");
  }
  EXPECT_EQ(text_of(write("Notes/" + std::string(256, 'n'), "x")), "File name too long (os error 36)");
  EXPECT_TRUE(test::temporaries_in(root / "Notes").empty());

  // Three different modes, so a writer that gave new files one fixed mode would fail for at least
  // two of them.
  for (unsigned mode : {0600u, 0640u, 0755u}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(text_of(write("kept.md", "old")), "(written)");
    ASSERT_EQ(::chmod((root / "kept.md").c_str(), mode), 0);
    ASSERT_EQ(text_of(write("kept.md", "new")), "(written)");
    struct stat st {};
    ASSERT_EQ(::stat((root / "kept.md").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// The vault folder swapped for a link to another folder (or for another folder) after it was
// opened: writes through the held root are refused, and nothing lands in the other folder.
TEST_F(VaultWriteTest, ASwappedRootIsRefused) {
  HeldRoot held;
  ASSERT_EQ(open_held_root(root, held), 0);
  // Shows that the held root works before the swap, and leaves a file whose text is compared
  // later.
  ASSERT_EQ(text_of(write_file_atomically(held, root / "a/n.md", span_of("in"))), "(written)");
  fs::rename(root, dir.path / "Vault.moved");
  const std::string refusal = "каталог vault'а подменён: " + root.string();
  fs::create_directory_symlink(outside, root);
  EXPECT_EQ(text_of(write_file_atomically(held, root / "a/n.md", span_of("x"))), refusal);
  fs::remove(root);
  // Now a real, empty folder stands at the same path. It is no link, so only its identity tells it
  // from the folder that was opened.
  fs::create_directory(root);
  EXPECT_EQ(text_of(write_file_atomically(held, root / "n.md", span_of("x"))), refusal);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_TRUE(fs::is_empty(root));
  // The refused writes did not reach the moved folder either.
  EXPECT_EQ(test::read_text(dir.path / "Vault.moved/a/n.md"), "in");
  // Moved back, it is the vault again.
  fs::remove(root);
  fs::rename(dir.path / "Vault.moved", root);
  // The root is not opened again: a refusal leaves the held root usable.
  EXPECT_EQ(text_of(write_file_atomically(held, root / "a/n.md", span_of("back"))), "(written)");
}

// In a child: a folder the writer may not write into (as an ordinary user: root writes anywhere).
TEST_F(VaultWriteTest, AReadOnlyFolderFailsCleanly) {
  test::write_text(root / "ro/n.md", "old");
  // The child may switch to another user, who needs to pass through these two folders to reach ro.
  fs::permissions(dir.path, fs::perms(0755));
  fs::permissions(root, fs::perms(0755));
  fs::permissions(root / "ro", fs::perms(0555));
  std::string report = test::in_child([&]() -> std::string {
    // The group goes first, since a process that has given up root can no longer change it. The
    // switch cannot be undone, hence the child.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "could not leave root";
    auto e = write("ro/n.md", "new");
    std::string want = "Permission denied (os error 13)";
    if (text_of(e) != want) return "error: " + text_of(e);
    if (test::read_text(root / "ro/n.md") != "old") return "the target changed";
    if (!test::temporaries_in(root / "ro").empty()) return "a temporary file stayed";
    return "";
  });
  // Done before the check, so the folder can be emptied again whatever the child reported.
  fs::permissions(root / "ro", fs::perms(0755));
  EXPECT_EQ(report, "");
}

// A small file system of its own where one can be mounted (a private mount namespace), else a file
// size limit: either way the write fails after the temporary file exists.
TEST_F(VaultWriteTest, AFullDiskFailsCleanly) {
  test::write_text(root / "small/n.md", "old");
  std::string report = test::in_child([&]() -> std::string {
    bool mounted = false;
    // The first call needs privileges. The second also asks for a new user namespace, in which an
    // ordinary user may be allowed to mount.
    if (::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
      mounted = ::mount("tmpfs", (root / "small").c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    std::string want = "No space left on device (os error 28)";
    if (mounted) {
      // The new mount hides the n.md written above, so the old text has to be written again inside
      // it. It fits into 64 KiB; the 256 KiB body further down does not.
      if (write("small/n.md", "old")) return "the first write failed";
    } else {
      // By default this signal ends the process; ignored, it lets the write fail with an error
      // that can be compared.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{16 * 1024, 16 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      want = "File too large (os error 27)";
    }
    auto e = write("small/n.md", std::string(256 * 1024, 'x'));
    if (text_of(e) != want) return "error: " + text_of(e);
    if (test::read_text(root / "small/n.md") != "old") return "the target changed";
    if (!test::temporaries_in(root / "small").empty()) return "a temporary file stayed";
    return "";
  });
  EXPECT_EQ(report, "");
}

TEST_F(VaultWriteTest, ATargetThatIsAFolderFailsCleanly) {
  // A file cannot be renamed over a folder, and this one is not empty either.
  fs::create_directories(root / "n.md/inner");
  EXPECT_EQ(text_of(write("n.md", "x")), "Is a directory (os error 21)");
  EXPECT_TRUE(test::temporaries_in(root).empty());
}

// kill -9 in the middle of many writes of one file: the file is always one whole version.
TEST_F(VaultWriteTest, AKilledWriterLeavesAWholeVersion) {
  const fs::path target = root / "crash/n.md";
  // The number in the first line determines the whole body, so a file can be checked from its own
  // text. Version 27 is padded to 200 KiB with 'b', as 27 % 26 = 1.
  auto version = [](int n) {
    std::string body = "version " + std::to_string(n) + "\n";
    body.resize(200 * 1024, char('a' + n % 26));
    return body;
  };
  for (int round = 0; round < 4; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipe_fds[0]);
      for (int n = 0;; ++n) {
        std::string body = version(n);
        // Leaving closes the child's end of the pipe, so the parent's read returns 0 and its
        // assertion fails instead of waiting forever.
        if (write_file_atomically(target, root, span_of(body))) ::_exit(1);
        (void)!::write(pipe_fds[1], "w", 1);
      }
    }
    ::close(pipe_fds[1]);
    char buf[64];
    int written = 0;
    // One byte stands for one finished write, so the target exists before the kill. The rounds
    // wait for at least 5, 12, 19 and 26 bytes, which moves the moment of the kill.
    while (written < 5 + round * 7) {
      ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
      ASSERT_GT(n, 0);
      written += static_cast<int>(n);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(pipe_fds[0]);
    std::string content = test::read_text(target);
    // Skips the 8 characters of "version "; stoi stops at the line end.
    int n = std::stoi(content.substr(8));
    EXPECT_EQ(content, version(n)) << "round " << round;
  }
}

// Roots that would grant far more than notes are refused; folders below them stay open to vaults
// (removable drives live below /run/media, some systems keep homes below /var).
TEST(RefusedRoots, TheSystemsOwnFoldersAndTheHomeItselfButNothingBelowThem) {
  const char *home = std::getenv("HOME");
  ASSERT_TRUE(home && *home);
  const fs::path real_home = fs::canonical(home);
  // /bin and /lib are links into /usr on many systems, so they are passed as real paths, like the
  // home.
  for (const fs::path refused : {fs::path("/"), fs::path("/etc"), fs::path("/usr"), fs::path("/var"), fs::path("/proc"),
                                 fs::canonical("/bin"), fs::canonical("/lib"), real_home}) {
    EXPECT_TRUE(refused_root_text(refused).has_value()) << refused;
  }
  EXPECT_EQ(refused_root_text("/etc").value_or(""), "/etc — системный каталог, в нём нельзя хранить заметки");
  EXPECT_EQ(refused_root_text(real_home).value_or(""),
            real_home.string() + " — домашний каталог целиком; выберите папку внутри него");
  // These folders need not exist on the machine that runs the test.
  for (const fs::path open : {real_home / "Notes", fs::path("/run/media/user/USB"), fs::path("/var/home/user/Vault"),
                              fs::path("/tmp/vault"), fs::path("/mnt/data")}) {
    EXPECT_FALSE(refused_root_text(open).has_value()) << open;
  }
}

} // namespace
} // namespace pernoka
