/*
 * Drives vault_write_batch through a dispatcher with the host and vault commands installed, then
 * compares both the answer and what is left on disk. The entry helper builds the body byte by
 * byte, so the layout of a batch is fixed here independently of the parser. Two levels of failure
 * are kept apart: a request refused whole, and an ok answer whose elements each carry a size and
 * time, an error, or exists. The fixture only creates the vault folder, so a test has to call open
 * before batch unless it wants the refusal. The outside folder shows whether a link carried a
 * write out of the vault.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "lib/atomic_file.h"
#include "lib/command_table.h"
#include "vault/batch_write_commands.h"
#include "vault/vault_commands.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;
using test::call;
using test::error_of;
using test::json_request;
using test::raw_request;

// One entry of a batch body as the page sends it.
std::string entry(const std::string &path, const std::string &bytes) {
  std::string out;
  // Path and contents are framed alike: a 32-bit length, lowest byte first, then the bytes
  // themselves. The path "a.md" becomes 04 00 00 00 and four characters, so entry("a.md", "x") is
  // 4 + 4 + 4 + 1 = 13 bytes long.
  for (const std::string *part : {&path, &bytes}) {
    const auto n = static_cast<std::uint32_t>(part->size());
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xff);
    out += *part;
  }
  return out;
}

struct BatchWriteTest : ::testing::Test {
  // Declared first because the fields below are built from its path, and members are destroyed in
  // reverse order, so the folder outlives the host and dispatcher that use it.
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  Dispatcher d{fake.host};
  fs::path vault = dir.path / "Vault";
  fs::path outside = dir.path / "Outside";

  void SetUp() override {
    install_host_commands(d);
    install_vault_commands(d);
    fs::create_directories(vault);
    fs::create_directories(outside);
  }
  Answer run(Request r) { return call(d, fake.main, std::move(r)); }
  Answer open() { return run(json_request("vault_open", {{"path", vault.string()}})); }
  // Without headers the request leaves the mode and the root to the command's defaults: replace,
  // in the open vault.
  Answer batch(const std::string &body, std::map<std::string, std::string> headers = {}) {
    return run(raw_request("vault_write_batch", std::move(headers), body));
  }
  // The host names files by the canonical root, so expected texts must use it too. The folder has
  // to exist at the time of the call, and a link standing in its place would be followed.
  std::string root() const { return fs::canonical(vault).string(); }
};

// A request the batch refuses whole: nothing is written, whatever entries it holds.
TEST_F(BatchWriteTest, RefusedWholeBeforeAnythingIsWritten) {
  // These 13 bytes are a complete first entry, which is why the damaged second entries below are
  // reported at byte 13: the message gives where the broken entry starts, not where the reading
  // stopped.
  const std::string good = entry("a.md", "x");
  std::string many;
  // The bound is inclusive, so this makes one entry more than the limit. Empty contents keep the
  // body small and leave the count as the only thing wrong.
  for (std::size_t i = 0; i <= kBatchMaxFiles; ++i) many += entry("n" + std::to_string(i) + ".md", "");
  struct Case {
    const char *what;
    Request request;
    std::string error;
    bool opened;
  } cases[] = {
      {"no vault yet", raw_request("vault_write_batch", {}, good), "vault не открыт", false},
      {"JSON body", make_request("vault_write_batch", {{"Content-Type", "application/json"}}, {}),
       "тело запроса должно быть бинарным", true},
      {"an unknown mode", raw_request("vault_write_batch", {{"x-vault-existing", "merge"}}, good),
       "недопустимое значение заголовка x-vault-existing: merge (нужно keep или replace)", true},
      {"an unknown root", raw_request("vault_write_batch", {{"x-vault-root", "%2Felsewhere"}}, good),
       "каталог не открыт для записи: /elsewhere", true},
      {"an empty body", raw_request("vault_write_batch", {}, ""), "пакет записи пуст", true},
      {"a length cut short", raw_request("vault_write_batch", {}, good + std::string("\x04\x00", 2)),
       "пакет записи повреждён: файл 2 обрывается (байт 13)", true},
      {"a path longer than the body", raw_request("vault_write_batch", {}, std::string("\x09\x00\x00\x00" "a.md", 8)),
       "пакет записи повреждён: файл 1 обрывается (байт 0)", true},
      {"bytes longer than the body", raw_request("vault_write_batch", {}, good + entry("b.md", "yy").substr(0, 13)),
       "пакет записи повреждён: файл 2 обрывается (байт 13)", true},
      {"too many files", raw_request("vault_write_batch", {}, many), "в пакете записи больше 4096 файлов", true},
  };
  for (auto &c : cases) {
    // The case without a vault must stay first in the table: once a later case has opened one, the
    // dispatcher keeps it for the rest of the loop.
    if (c.opened) ASSERT_TRUE(open().ok());
    EXPECT_EQ(error_of(run(std::move(c.request))), c.error) << c.what;
    EXPECT_TRUE(fs::is_empty(vault)) << c.what;
  }
}

// Each file is written as vault_write_atomic writes it; one refused path or failed file leaves the
// others written, and the answer says which is which, in order.
TEST_F(BatchWriteTest, EachFileWrittenOrAnsweredAlone) {
  ASSERT_TRUE(open().ok());
  // A link inside the vault that leads out of it: out/n.md looks like an ordinary relative path,
  // and only following the link shows where the write would land.
  fs::create_directory_symlink(outside, vault / "out");
  // A folder already holds the name of a file in the batch, so this entry passes the path rules
  // and fails only when the file is to be put in place.
  fs::create_directories(vault / "folder.md");
  // Good and bad entries alternate, so a batch that stopped at its first failure, or lost the
  // order of its answers, would be caught. The image has a NUL as its first byte and needs an
  // explicit length, or the string would end up empty.
  const std::string body = entry("Папка/a.md", "first") + entry("a//b.md", "x") + entry("out/n.md", "x") +
                           entry("folder.md", "x") + entry(std::string("bad\xff.md"), "x") + entry("Images/p.png", std::string("\0\1\2", 3)) +
                           entry("empty.md", "");
  Answer answer = batch(body);
  ASSERT_TRUE(answer.ok()) << answer.error;
  ASSERT_EQ(answer.value.size(), 7u);
  EXPECT_EQ(answer.value[0]["size"], 5);
  EXPECT_TRUE(answer.value[0]["mtime"].is_number());
  EXPECT_EQ(answer.value[1]["error"], "пустой сегмент пути: a//b.md");
  EXPECT_EQ(answer.value[2]["error"], root() + "/out/n.md: путь ведёт за пределы vault'а: " + fs::canonical(outside).string() + " вне " + root());
  // Only the start is compared, since the rest is the reason given for the failed write and is not
  // fixed by this test.
  EXPECT_TRUE(answer.value[3]["error"].get<std::string>().starts_with(root() + "/folder.md: ")) << answer.value[3];
  // The byte ff cannot stand in JSON text, so the message carries U+FFFD in its place.
  EXPECT_EQ(answer.value[4]["error"], "путь не в UTF-8: bad\xef\xbf\xbd.md");
  EXPECT_EQ(answer.value[5]["size"], 3);
  EXPECT_EQ(answer.value[6]["size"], 0);
  EXPECT_EQ(test::read_text(vault / "Папка/a.md"), "first");
  EXPECT_EQ(test::read_text(vault / "Images/p.png"), std::string("\0\1\2", 3));
  EXPECT_TRUE(fs::is_empty(outside));
  // A failed entry must clean up as well: the vault itself is checked because the write onto
  // folder.md failed there.
  for (const fs::path folder : {vault, vault / "Папка", vault / "Images"}) EXPECT_TRUE(test::temporaries_in(folder).empty()) << folder;
  struct stat st {};
  ASSERT_EQ(::stat((vault / "Папка/a.md").c_str(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission and special bits, so a new
  // file must not be left with narrower rights from its temporary.
  EXPECT_EQ(st.st_mode & 07777, usual_file_mode());
}

// "replace" (the default) replaces a file as vault_write_atomic does, keeping its bits; "keep" never
// touches a file that is there, answering {exists} for it and writing the rest.
TEST_F(BatchWriteTest, KeepLeavesFilesThatAreThere) {
  ASSERT_TRUE(open().ok());
  test::write_text(vault / "a.md", "old");
  ::chmod((vault / "a.md").c_str(), 0640);
  // The target does not exist, so a check that follows links would take link.md for a free name.
  fs::create_symlink(outside / "target.md", vault / "link.md");

  Answer kept = batch(entry("a.md", "new") + entry("b.md", "b") + entry("link.md", "x"), {{"x-vault-existing", "keep"}});
  ASSERT_TRUE(kept.ok()) << kept.error;
  EXPECT_EQ(kept.value[0], Json({{"exists", true}}));
  EXPECT_EQ(kept.value[1]["size"], 1);
  EXPECT_EQ(kept.value[2], Json({{"exists", true}})) << "a dangling link holds its name too";
  EXPECT_EQ(test::read_text(vault / "a.md"), "old");
  EXPECT_TRUE(fs::is_symlink(vault / "link.md"));
  // A write that went through the link would have created this file outside the vault.
  EXPECT_FALSE(fs::exists(outside / "target.md"));
  EXPECT_TRUE(test::temporaries_in(vault).empty());

  Answer replaced = batch(entry("a.md", "new"), {{"x-vault-existing", "replace"}});
  ASSERT_TRUE(replaced.ok()) << replaced.error;
  EXPECT_EQ(test::read_text(vault / "a.md"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((vault / "a.md").c_str(), &st), 0);
  // The bits set before the first batch survive, although the contents were replaced.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A root swapped after it was opened refuses every file, and nothing lands in the other folder.
TEST_F(BatchWriteTest, ASwappedRootRefusesEveryFile) {
  ASSERT_TRUE(open().ok());
  // Taken before the swap, because afterwards root() would follow the new link and answer the
  // outside folder.
  const std::string canonical = root();
  fs::rename(vault, dir.path / "Vault.moved");
  fs::create_directory_symlink(outside, vault);
  Answer answer = batch(entry("a.md", "x") + entry("b/c.md", "y"));
  // The request itself still succeeds; the refusal comes once for each file, as with other
  // failures of single entries.
  ASSERT_TRUE(answer.ok()) << answer.error;
  for (const auto &one : answer.value) {
    EXPECT_TRUE(one["error"].get<std::string>().ends_with("каталог vault'а подменён: " + canonical)) << one;
  }
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST(BatchWriteParse, EntriesPointIntoTheBody) {
  // Kept in a named string for the whole test, so entries that refer to its bytes stay valid while
  // they are compared.
  const std::string body = entry("a.md", "one") + entry("b/c.md", "");
  auto parsed = parse_write_batch({reinterpret_cast<const std::uint8_t *>(body.data()), body.size()});
  ASSERT_TRUE(parsed) << parsed.error;
  ASSERT_EQ(parsed.value->size(), 2u);
  EXPECT_EQ((*parsed.value)[0].path, "a.md");
  EXPECT_EQ(std::string((*parsed.value)[0].bytes.begin(), (*parsed.value)[0].bytes.end()), "one");
  EXPECT_EQ((*parsed.value)[1].path, "b/c.md");
  EXPECT_TRUE((*parsed.value)[1].bytes.empty());
}

} // namespace
} // namespace pernoka
