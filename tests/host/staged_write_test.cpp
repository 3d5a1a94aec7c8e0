/*
 * Drives staged vault writes (begin, parts, then finish or abort) through the dispatcher and
 * checks what the target and its folder hold after each step. A begin answers a handle, which
 * later requests name in a header along with a byte offset or the total size. The fixture opens a
 * vault first and shares one StagedWrites between the commands and the tests, so a test can also
 * count, sweep or call the writes directly. Idle time comes from a clock the test moves. Most
 * refusals are compared with literal texts, so a change of wording in the host has to be made here
 * too.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>

#include "lib/command_table.h"
#include "vault/staged_write_commands.h"
#include "vault/vault_commands.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::error_of;
using test::json_request;
using test::raw_request;

// A clock the test moves.
struct ManualClock {
  // Moves only when a test adds to it, so idle times are exact and do not depend on how fast the
  // test runs.
  std::chrono::steady_clock::time_point at{};
  StagedWrites::Clock fn() {
    // Reads the member through this, so a StagedWrites built earlier sees later changes of the
    // time. The clock has to stay at its address as long as the function can be called.
    return [this] { return at; };
  }
};

// Members are built in the order they stand in: fake needs the path of dir, d needs the host of
// fake, and writes needs the clock.
struct StagedWriteTest : ::testing::Test {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  Dispatcher d{fake.host};
  ManualClock clock;
  // Small limits keep the cases short: 3 open writes, 64 bytes in one part, and 1000 ms without a
  // part before a write counts as idle.
  std::shared_ptr<StagedWrites> writes =
      std::make_shared<StagedWrites>(StagedLimits{3, 64, std::chrono::milliseconds(1000)}, clock.fn());
  fs::path vault = dir.path / "Vault";
  fs::path service;

  void SetUp() override {
    install_host_commands(d);
    install_vault_commands(d);
    // Handing over the fixture's own object makes the requests and the direct calls on writes act
    // on the same open handles.
    install_staged_write_commands(d, writes);
    fs::create_directories(vault / ".pernoka");
    ASSERT_TRUE(run(json_request("vault_open", {{"path", vault.string()}})).ok());
    // canonical needs an existing folder, so this waits until the folders are made. It resolves
    // links, which gives the same form of the path as the host's error texts show.
    service = fs::canonical(vault) / ".pernoka";
  }
  Answer run(Request r) { return call(d, fake.main, std::move(r)); }
  // The path goes into the header as given, so a caller percent-encodes it. It is set after extra
  // and replaces an entry of the same name there.
  Answer begin(const std::string &relative, std::map<std::string, std::string> extra = {}) {
    extra["x-vault-path"] = relative;
    return run(raw_request("vault_write_begin", std::move(extra), ""));
  }
  // For begins that should succeed. The check is an EXPECT because gtest's ASSERT macros return
  // void and cannot stand in a function with a result; after a refusal the test goes on with an
  // empty handle.
  std::string begun(const std::string &relative, std::map<std::string, std::string> extra = {}) {
    Answer a = begin(relative, std::move(extra));
    EXPECT_TRUE(a.ok()) << a.error;
    return a.ok() ? a.value.get<std::string>() : "";
  }
  // offset has to equal the number of bytes already written: after a first part of 5 bytes the
  // next one goes at 5.
  Answer part(const std::string &handle, std::uint64_t offset, const std::string &bytes, std::map<std::string, std::string> extra = {}) {
    extra["x-vault-write"] = handle;
    extra["x-vault-offset"] = std::to_string(offset);
    return run(raw_request("vault_write_part", std::move(extra), bytes));
  }
  // size is the total the caller believes it has sent. The host compares it with what arrived, so
  // a lost last part cannot pass for a whole file.
  Answer finish(const std::string &handle, std::uint64_t size, std::map<std::string, std::string> extra = {}) {
    extra["x-vault-write"] = handle;
    extra["x-vault-size"] = std::to_string(size);
    return run(raw_request("vault_write_finish", std::move(extra), ""));
  }
  // Inside the tests this name hides the C library's abort().
  Answer abort(const std::string &handle, std::map<std::string, std::string> extra = {}) {
    extra["x-vault-write"] = handle;
    return run(raw_request("vault_write_abort", std::move(extra), ""));
  }
};

// Parts of 5, 0 and 6 bytes add up to the 11 that the finish states.
TEST_F(StagedWriteTest, PartsInOrderReplaceTheTargetOnlyAtTheFinish) {
  const fs::path index = service / "index.json";
  test::write_text(index, "old");
  ::chmod(index.c_str(), 0640);
  const std::string handle = begun(".pernoka/index.json");
  EXPECT_EQ(handle.size(), 32u);
  // This second write is left open, which is why two temporaries are counted below and one remains
  // after the finish.
  EXPECT_NE(begun(".pernoka/other.json"), handle); // handles are not a counter

  ASSERT_TRUE(part(handle, 0, "{\"a\":").ok());
  // An empty part is accepted at the current end and moves nothing, so the next part is again at
  // 5.
  ASSERT_TRUE(part(handle, 5, "").ok());
  ASSERT_TRUE(part(handle, 5, "[1,2]}").ok());
  // Until the finish the old file stays, and the parts sit in a temporary file the host's rules know.
  EXPECT_EQ(test::read_text(index), "old");
  auto temporaries = test::temporaries_in(service);
  ASSERT_EQ(temporaries.size(), 2u);
  for (const auto &name : temporaries) EXPECT_TRUE(is_write_temporary_name(name)) << name;

  Answer done = finish(handle, 11);
  ASSERT_TRUE(done.ok()) << done.error;
  EXPECT_TRUE(done.value.is_null());
  EXPECT_EQ(test::read_text(index), "{\"a\":[1,2]}");
  struct stat st {};
  ASSERT_EQ(::stat(index.c_str(), &st), 0);
  // The new content takes over the mode of the file it replaces, set to 0640 before the begin. The
  // mask 07777 would also show stray setuid, setgid or sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(test::temporaries_in(service).size(), 1u); // the other write's
  // A finish retires its handle: a late part or a second finish is answered as for an unknown
  // write, even though offset and size are right.
  EXPECT_EQ(error_of(part(handle, 11, "x")), unknown_write_text(handle));
  EXPECT_EQ(error_of(finish(handle, 11)), unknown_write_text(handle));
}

TEST_F(StagedWriteTest, NewFoldersAreMadeUnderTheVaultRules) {
  // The path is percent-decoded, %20 to a space and %D0%B8 to и, and neither folder in it exists
  // yet.
  const std::string handle = begun("Big/sub%20dir/%D0%B8.json");
  ASSERT_TRUE(part(handle, 0, "{}").ok());
  ASSERT_TRUE(finish(handle, 2).ok());
  EXPECT_EQ(test::read_text(fs::canonical(vault) / "Big/sub dir/и.json"), "{}");

  // The same refusals, in the same words, as the one-request write.
  for (const char *bad : {"", "a//b", "../out.json", ".pernoka/../../out.json"}) {
    Answer staged = begin(bad);
    // The expected text comes from the other command itself, so a wording changed in only one of
    // the two fails here.
    Answer atomic = run(raw_request("vault_write_atomic", {{"x-vault-path", bad}}, "x"));
    EXPECT_FALSE(staged.ok()) << bad;
    EXPECT_EQ(error_of(staged), error_of(atomic)) << bad;
  }
  fs::create_directories(dir.path / "outside");
  fs::create_symlink(dir.path / "outside", vault / "link");
  // As text this path stays inside the vault; only the link takes it out, so the check has to look
  // at the resolved folder.
  EXPECT_NE(error_of(begin("link/x.json")).find("путь ведёт за пределы vault'а"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.path / "outside"));
  // Refused begins take up none of the 3 places, and the finished write has given its place back.
  EXPECT_EQ(writes->open_count(), 0u);
}

// A failed part or finish ends the whole write. A client cannot send the part again under the same
// handle and has to start with a new begin.
TEST_F(StagedWriteTest, AFailedPartOrFinishLeavesTheTargetAndNoTemporary) {
  const fs::path index = service / "index.json";
  test::write_text(index, "old");
  struct Case {
    const char *what;
    // Receives a write that already holds the 4 bytes abcd, hence the 4 in the expected texts.
    std::function<Answer(const std::string &)> fail;
    std::string error;
  } cases[] = {
      {"a part past the end", [&](const std::string &h) { return part(h, 9, "x"); }, "часть записи не на своём месте: смещение 9, записано 4"},
      {"a part again", [&](const std::string &h) { return part(h, 0, "abcd"); }, "часть записи не на своём месте: смещение 0, записано 4"},
      {"a part over the limit", [&](const std::string &h) { return part(h, 4, std::string(65, 'x')); }, "часть записи больше 64 байт: 65"},
      {"a finish short of a part", [&](const std::string &h) { return finish(h, 8); }, "запись не закончена: записано 4 байт из 8"},
  };
  for (auto &c : cases) {
    const std::string handle = begun(".pernoka/index.json");
    ASSERT_TRUE(part(handle, 0, "abcd").ok()) << c.what;
    EXPECT_EQ(error_of(c.fail(handle)), c.error) << c.what;
    EXPECT_EQ(test::read_text(index), "old") << c.what;
    EXPECT_TRUE(test::temporaries_in(service).empty()) << c.what;
    // Size 4 matches the bytes written, so this finish would succeed if the write were still open.
    EXPECT_EQ(error_of(finish(handle, 4)), unknown_write_text(handle)) << c.what;
  }

  // A disk that refuses the bytes (a file size limit here): the write ends with the system's text.
  // The child has no pool threads, so it calls the writes themselves.
  const fs::path target = index;
  // A copy of the held root for the child, which passes it to begin and part itself instead of
  // going through a command.
  const HeldRoot root = *fake.vault.held();
  // The child reports by text: an empty string means that all its checks held, anything else names
  // the step that did not.
  std::string report = test::in_child([&]() -> std::string {
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG (27) instead, and the host's error path runs.
    std::signal(SIGXFSZ, SIG_IGN);
    // The part of 40 bytes crosses these 16 but stays under the 64 allowed for a part, so the
    // refusal comes from the system. The hard limit is lowered too, and an ordinary process cannot
    // raise it again, so this has to stay in the child.
    rlimit limit{16, 16};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
    auto handle = writes->begin(root, target);
    if (!handle) return "begin: " + handle.error;
    auto error = writes->part(*handle.value, root, 0, Bytes(40, 'x'));
    if (error != target.string() + ": File too large (os error 27)") return "part: " + error.value_or("(no error)");
    if (test::read_text(target) != "old") return "target changed";
    if (!test::temporaries_in(target.parent_path()).empty()) return "temporary left";
    return "";
  });
  EXPECT_EQ(report, "");
}

// An abort succeeds whether or not the handle is open, so a client can send it without knowing how
// the write ended. A part for the ended handle is still refused.
TEST_F(StagedWriteTest, AbortRemovesTheTemporaryAndAnEndedHandleIsNoFailure) {
  const std::string handle = begun(".pernoka/index.json");
  ASSERT_TRUE(part(handle, 0, "half").ok());
  Answer aborted = abort(handle);
  ASSERT_TRUE(aborted.ok()) << aborted.error;
  EXPECT_TRUE(aborted.value.is_null());
  EXPECT_TRUE(test::temporaries_in(service).empty());
  // There was no target before the begin, and neither a begin nor a part may create one.
  EXPECT_FALSE(fs::exists(service / "index.json"));
  EXPECT_TRUE(abort(handle).ok());
  EXPECT_TRUE(abort("0123456789abcdef0123456789abcdef").ok());
  EXPECT_EQ(error_of(part(handle, 4, "x")), unknown_write_text(handle));
}

// vault_grant_root makes a second folder writable beside the opened vault. The x-vault-root header
// selects it; without the header a request means the opened vault.
TEST_F(StagedWriteTest, AHandleServesOnlyTheRootItWasBegunIn) {
  fs::path copy = dir.path / "Copy";
  fs::create_directories(copy);
  ASSERT_TRUE(run(json_request("vault_grant_root", {{"path", copy.string()}})).ok());
  const std::map<std::string, std::string> in_copy{{"x-vault-root", fs::canonical(copy).string()}};

  const std::string copy_write = begun("c.json", in_copy);
  const std::string vault_write = begun("v.json");
  // Named with another root (or none), the handle is not found; its write goes on in its own root.
  EXPECT_EQ(error_of(part(copy_write, 0, "x")), unknown_write_text(copy_write));
  EXPECT_EQ(error_of(part(vault_write, 0, "x", in_copy)), unknown_write_text(vault_write));
  EXPECT_TRUE(abort(copy_write).ok()); // not this root's: nothing ends
  ASSERT_TRUE(part(copy_write, 0, "copy", in_copy).ok());
  ASSERT_TRUE(finish(copy_write, 4, in_copy).ok());
  EXPECT_EQ(test::read_text(fs::canonical(copy) / "c.json"), "copy");
  EXPECT_FALSE(fs::exists(fs::canonical(vault) / "c.json"));

  // Another vault opened (even the same folder again, a new opening): the old vault's write ends.
  ASSERT_TRUE(part(vault_write, 0, "v").ok());
  ASSERT_TRUE(run(json_request("vault_open", {{"path", vault.string()}})).ok());
  // Offset 1 is the right place after the one byte written, so the refusal can only come from the
  // write having ended.
  EXPECT_EQ(error_of(part(vault_write, 1, "w")), unknown_write_text(vault_write));
  EXPECT_EQ(writes->open_count(), 0u);
  EXPECT_TRUE(test::temporaries_in(fs::canonical(vault)).empty());
  EXPECT_FALSE(fs::exists(fs::canonical(vault) / "v.json"));
}

// Every part and the finish check the root and the target's folder again, as the one-request
// write does at its start: a root swapped for a link, or a folder moved out of the root since the
// begin, ends the write with its temporary removed and nothing written anywhere.
TEST_F(StagedWriteTest, PartsAndTheFinishCheckTheRootAndFolderAgain) {
  // Resolved before a case renames the folders, because the expected texts name the places as they
  // were at the begin.
  const fs::path root = fs::canonical(vault);
  const fs::path copy = dir.path / "Copy", elsewhere = dir.path / "Elsewhere";
  fs::create_directories(copy);
  fs::create_directories(elsewhere);
  const fs::path copy_root = fs::canonical(copy);
  ASSERT_TRUE(run(json_request("vault_grant_root", {{"path", copy.string()}})).ok());
  const std::map<std::string, std::string> in_copy{{"x-vault-root", copy_root.string()}};
  // The cases share their folders and depend on their order: the vault itself is moved away last,
  // since the case before still needs it in place.
  struct Case {
    const char *name;
    std::function<std::string()> begin;                  // answers the handle
    std::function<void()> change;                        // between the begin and the request
    std::function<Answer(const std::string &)> request;  // the part or the finish
    std::string error;
    fs::path left; // the folder where the temporary was, to be empty afterwards
  } cases[] = {
      {"copy root swapped for a link, then a part",
       [&] { return begun("a.md", in_copy); },
       [&] {
         // The temporary moves along with the folder, so its old path no longer leads to it. The
         // cleanup is therefore looked for in Copy.moved.
         fs::rename(copy, dir.path / "Copy.moved");
         fs::create_directory_symlink(elsewhere, copy);
       },
       [&](const std::string &h) { return part(h, 0, "x", in_copy); },
       (copy_root / "a.md").string() + ": каталог vault'а подменён: " + copy_root.string(), dir.path / "Copy.moved"},
      {"folder moved out of the vault, then the finish",
       [&] {
         fs::create_directories(root / "Sub");
         std::string h = begun("Sub/b.md");
         EXPECT_TRUE(part(h, 0, "bb").ok());
         return h;
       },
       [&] { fs::rename(root / "Sub", elsewhere / "Sub"); },
       [&](const std::string &h) { return finish(h, 2); },
       (root / "Sub/b.md").string() + ": путь ведёт за пределы vault'а: " + (fs::canonical(elsewhere) / "Sub").string() +
           " вне " + root.string(),
       elsewhere / "Sub"},
      {"vault root swapped for another folder, then the finish",
       [&] {
         std::string h = begun("c.md");
         EXPECT_TRUE(part(h, 0, "c").ok());
         return h;
       },
       [&] {
         // A real folder takes the vault's place this time, so the path resolves to the same text
         // as before. Comparing paths would not notice the swap; the folders themselves have to be
         // told apart.
         fs::rename(vault, dir.path / "Vault.moved");
         fs::create_directories(vault);
       },
       [&](const std::string &h) { return finish(h, 1); },
       (root / "c.md").string() + ": каталог vault'а подменён: " + root.string(), dir.path / "Vault.moved"},
  };
  for (const auto &c : cases) {
    const std::string handle = c.begin();
    c.change();
    EXPECT_EQ(error_of(c.request(handle)), c.error) << c.name;
    EXPECT_EQ(error_of(part(handle, 0, "x")), unknown_write_text(handle)) << c.name;
    EXPECT_TRUE(test::temporaries_in(c.left).empty()) << c.name;
  }
  // Wider than the check for temporaries in the loop: no file may stand here under its final name
  // either.
  EXPECT_TRUE(fs::is_empty(dir.path / "Copy.moved"));
  EXPECT_TRUE(fs::is_empty(elsewhere / "Sub"));
  // The moved vault still holds .pernoka and cannot be empty, so only the target is asked for.
  EXPECT_FALSE(fs::exists(dir.path / "Vault.moved" / "c.md"));
  // Nothing reached the folder the link led to, nor the folder that stands in the vault's place.
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_empty(vault));
}

// While the parts arrive, the temporary file is no more readable than its target will be: the
// replaced file's bits (at most 0600), 0600 for a new file; the finish gives the final bits.
TEST_F(StagedWriteTest, TheTemporaryIsNoMoreReadableThanTheTarget) {
  const fs::path root = fs::canonical(vault);
  // The 0644 expected for a new file is what umask 022 leaves of 0666. The mask belongs to the
  // whole process, so the old one is kept and put back at the end.
  const mode_t mask = ::umask(022);
  struct Case {
    const char *name;
    std::optional<mode_t> existing;
    // while_written is the existing mode cut down to 0600: 0644 gives 0600, while 0400 stays 0400
    // and gains no write bit.
    mode_t while_written, final;
  } cases[] = {
      {"private target", 0600, 0600, 0600},
      {"new file", std::nullopt, 0600, 0644},
      {"readable target", 0644, 0600, 0644},
      {"read-only target", 0400, 0400, 0400},
  };
  for (const auto &c : cases) {
    const fs::path target = root / "secret.md";
    std::error_code ec;
    // Removes the file of the case before, so that its mode does not carry over. With an
    // error_code the call does not throw, and in the first round there is nothing to remove.
    fs::remove(target, ec);
    if (c.existing) {
      test::write_text(target, "old");
      ::chmod(target.c_str(), *c.existing);
    }
    const std::string handle = begun("secret.md");
    ASSERT_TRUE(part(handle, 0, "new").ok()) << c.name;
    auto temporaries = test::temporaries_in(root);
    // With exactly one temporary, the first entry is sure to be this write's.
    ASSERT_EQ(temporaries.size(), 1u) << c.name;
    struct stat st {};
    ASSERT_EQ(::stat((root / temporaries[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.while_written) << c.name;
    ASSERT_TRUE(finish(handle, 3).ok()) << c.name;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.final) << c.name;
  }
  ::umask(mask);
}

TEST_F(StagedWriteTest, OpenWritesAreBoundedAndThoseLeftIdleEnd) {
  std::vector<std::string> open;
  for (int i = 0; i < 3; ++i) open.push_back(begun(".pernoka/f" + std::to_string(i) + ".json"));
  // The three open writes fill the limit, and the refused begin leaves no temporary of its own:
  // the count below stays at 3.
  EXPECT_EQ(error_of(begin(".pernoka/f3.json")), "слишком много незаконченных записей: не больше 3");
  EXPECT_EQ(test::temporaries_in(service).size(), 3u);

  // A write that keeps sending parts stays; the others end once idle past the limit.
  clock.at += std::chrono::milliseconds(600);
  ASSERT_TRUE(part(open[0], 0, "x").ok());
  // The two silent writes have now been idle for 1200 ms, past the limit of 1000. The part sent at
  // 600 ms restarted the count for the first write, which stands at 600.
  clock.at += std::chrono::milliseconds(600);
  EXPECT_EQ(writes->sweep(fake.vault), 2u);
  EXPECT_EQ(test::temporaries_in(service).size(), 1u);
  EXPECT_EQ(error_of(part(open[1], 0, "x")), unknown_write_text(open[1]));
  // Offset 1 shows that the surviving write still has its first byte after the sweep.
  ASSERT_TRUE(part(open[0], 1, "y").ok());

  // Without any request the main loop's timer ends it too.
  clock.at += std::chrono::milliseconds(1500);
  // Two clocks are at work: the manual one makes the write idle, this one lets the main loop's
  // timer fire. The write may end on another thread after the call returns, so the loop below
  // waits up to about two seconds.
  fake.main.advance(1000);
  for (int i = 0; i < 2000 && writes->open_count() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(writes->open_count(), 0u);
  EXPECT_TRUE(test::temporaries_in(service).empty());
}

TEST_F(StagedWriteTest, ABeginClearsOnlyStaleTemporariesOfWrites) {
  // Sets the file's times back from the real system clock; the ManualClock has no part in the age
  // of a file.
  const auto touch = [&](const std::string &name, std::chrono::minutes age) {
    test::write_text(service / name, "left");
    const auto when = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age);
    utimbuf times{when, when};
    ::utime((service / name).c_str(), &times);
  };
  // Old enough and named like a write's temporary, so this is the one file of the four that the
  // begin removes.
  touch(".pernoka-1765870000000000000-4242-7.tmp", std::chrono::minutes(11));
  touch(".pernoka-1765870000000000001-4242-8.tmp", std::chrono::minutes(2)); // a write may still run
  touch(".pernoka-notes.tmp", std::chrono::minutes(60));                     // not a write's name
  touch("backup.tmp", std::chrono::minutes(60));
  const std::string handle = begun(".pernoka/index.json");
  auto left = test::temporaries_in(service);
  // A directory listing has no fixed order. Once sorted, the new write's own name is expected
  // between the younger leftover and .pernoka-notes.tmp, so the checks can go by position.
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0], ".pernoka-1765870000000000001-4242-8.tmp");
  EXPECT_EQ(left[1].rfind(".pernoka-", 0), 0u); // this write's own
  EXPECT_EQ(left[2], ".pernoka-notes.tmp");
  EXPECT_EQ(left[3], "backup.tmp");
  EXPECT_TRUE(abort(handle).ok());
}

TEST_F(StagedWriteTest, RequestsWithoutTheirHeadersOrBodyAreRefused) {
  // A live handle, so the cases that carry it fail for their own header and not for an unknown
  // write.
  const std::string handle = begun(".pernoka/index.json");
  struct Case {
    const char *what;
    Request request;
    std::string error;
  } cases[] = {
      {"begin without the path", raw_request("vault_write_begin", {}, ""), "в запросе нет заголовка x-vault-path"},
      {"begin with bytes", raw_request("vault_write_begin", {{"x-vault-path", "a.json"}}, "x"),
       "у vault_write_begin нет тела: байты идут в vault_write_part"},
      {"begin with JSON", make_request("vault_write_begin", {{"x-vault-path", "a.json"}, {"Content-Type", "application/json"}}, {}),
       "тело запроса должно быть бинарным"},
      {"a part without the handle", raw_request("vault_write_part", {{"x-vault-offset", "0"}}, "x"), "в запросе нет заголовка x-vault-write"},
      {"a part without the offset", raw_request("vault_write_part", {{"x-vault-write", handle}}, "x"), "в запросе нет заголовка x-vault-offset"},
      {"a part at a negative offset", raw_request("vault_write_part", {{"x-vault-write", handle}, {"x-vault-offset", "-1"}}, "x"),
       "недопустимое число в заголовке x-vault-offset: -1"},
      {"a part at a half number", raw_request("vault_write_part", {{"x-vault-write", handle}, {"x-vault-offset", "1e3"}}, "x"),
       "недопустимое число в заголовке x-vault-offset: 1e3"},
      {"a finish without the size", raw_request("vault_write_finish", {{"x-vault-write", handle}}, ""), "в запросе нет заголовка x-vault-size"},
      {"a root nobody holds", raw_request("vault_write_abort", {{"x-vault-write", handle}, {"x-vault-root", "/elsewhere"}}, ""),
       "каталог не открыт для записи: /elsewhere"},
  };
  for (auto &c : cases) EXPECT_EQ(error_of(run(std::move(c.request))), c.error) << c.what;
  // None of them touched the write.
  ASSERT_TRUE(part(handle, 0, "ok").ok());
  ASSERT_TRUE(finish(handle, 2).ok());
  EXPECT_EQ(test::read_text(service / "index.json"), "ok");
}

} // namespace
} // namespace pernoka
