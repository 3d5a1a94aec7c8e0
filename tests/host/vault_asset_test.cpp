/*
 * Checks how vault files are served to the page. choose_range turns a Range header and a file size
 * into a choice of whole file, part or unsatisfiable. open_asset decodes the request path, holds
 * it against the granted vault and answers with a status, headers and, on success, an open file
 * with offset and length, from which read_span takes the bytes. The fixture grants one folder and
 * leaves a second one outside it, so both served and refused paths can be tried.
 */
#include <gtest/gtest.h>

#include "vault/asset_source.h"
#include "vault/vault_commands.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

TEST(VaultAssetRange, OneByteRangeOrTheWholeFile) {
  // 100 MiB, more than kMaxRangeBytes, so an open-ended range has to be cut to that many bytes.
  constexpr std::uint64_t big = 100ull << 20;
  // `first` and `last` are both inclusive. For 1000 bytes, `bytes=-100` means the last hundred, so
  // 1000 - 100 = 900 up to 999. A range that can be read but selects no byte is unsatisfiable,
  // while a malformed header, another unit or several ranges is ignored and the whole file is
  // chosen.
  struct Case {
    std::optional<std::string> header;
    std::uint64_t size;
    RangeKind kind;
    std::uint64_t first, last;
  } cases[] = {
      {std::nullopt, 1000, RangeKind::Whole, 0, 0},
      {"bytes=0-99", 1000, RangeKind::Part, 0, 99},
      {"bytes=500-", 1000, RangeKind::Part, 500, 999},
      {"bytes=900-5000", 1000, RangeKind::Part, 900, 999},
      {"bytes=-100", 1000, RangeKind::Part, 900, 999},
      {"bytes=-5000", 1000, RangeKind::Part, 0, 999},
      {" bytes= 1-2 ", 1000, RangeKind::Part, 1, 2},
      {"bytes=0-", big, RangeKind::Part, 0, kMaxRangeBytes - 1},
      {"bytes=1000-", 1000, RangeKind::Unsatisfiable, 0, 0},
      {"bytes=-0", 1000, RangeKind::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, RangeKind::Unsatisfiable, 0, 0},
      {"bytes=0-1,5-6", 1000, RangeKind::Whole, 0, 0},
      {"items=0-1", 1000, RangeKind::Whole, 0, 0},
      {"bytes=5-2", 1000, RangeKind::Whole, 0, 0},
      {"bytes=x-", 1000, RangeKind::Whole, 0, 0},
  };
  for (const auto &c : cases) {
    // The view points into the case's own string, which outlives the call.
    auto header = c.header ? std::optional<std::string_view>(*c.header) : std::nullopt;
    RangeChoice choice = choose_range(header, c.size);
    std::string label = c.header.value_or("(none)");
    EXPECT_EQ(choice.kind, c.kind) << label;
    if (c.kind == RangeKind::Part) {
      EXPECT_EQ(choice.range.first, c.first) << label;
      EXPECT_EQ(choice.range.last, c.last) << label;
    }
  }
}

std::string header(const AssetReply &r, const std::string &name) {
  // Compares names exactly, case included, and gives an empty string for a header that is absent.
  for (const auto &[n, v] : r.headers)
    if (n == name) return v;
  return "";
}

// Puts the whole path into one URI segment: `/a/b c` becomes `/%2Fa%2Fb%20c`. Other characters, a
// percent sign included, pass through as they are, which is enough for the names used here.
std::string encode(const fs::path &p) {
  std::string out = "/";
  for (char c : p.string()) {
    if (c == '/') out += "%2F";
    else if (c == ' ') out += "%20";
    else out += c;
  }
  return out;
}

struct VaultAssetTest : ::testing::Test {
  test::TempDir dir;
  VaultRoot grants;
  fs::path v, outside;
  void SetUp() override {
    fs::create_directories(dir.path / "Vault/Images");
    fs::create_directories(dir.path / "Outside");
    // Canonical paths are used from here on, so a temporary folder behind a symlink can't make a
    // granted file look like an outside one.
    v = fs::canonical(dir.path / "Vault");
    outside = fs::canonical(dir.path / "Outside");
    // The user's pick is recorded before the root is opened, with the same canonical string for
    // both.
    grants.consent.picked(v.string());
    ASSERT_TRUE(open_vault_root(grants, v.string()));
    test::write_text(v / "Images/photo one.PNG", "0123456789");
    test::write_text(outside / "secret.png", "secret");
  }
};

TEST_F(VaultAssetTest, ServesGrantedFilesWholeAndInRanges) {
  AssetReply whole = open_asset(grants, encode(v / "Images/photo one.PNG"), std::nullopt);
  ASSERT_EQ(whole.status, 200);
  EXPECT_EQ(whole.content_type, "image/png");
  EXPECT_EQ(whole.length, 10u);
  EXPECT_EQ(header(whole, "Accept-Ranges"), "bytes");
  ASSERT_TRUE(whole.file);

  AssetReply part = open_asset(grants, encode(v / "Images/photo one.PNG"), "bytes=2-5");
  ASSERT_EQ(part.status, 206);
  EXPECT_EQ(header(part, "Content-Range"), "bytes 2-5/10");
  int err = 0;
  // Bytes 2 to 5 give offset 2 and length 4, which is "2345" in a file whose digits equal their
  // positions.
  auto bytes = read_span(part.file.get(), part.offset, part.length, &err);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(test::bytes_text(*bytes), "2345");

  // The file has ten bytes, 0 to 9, so a range starting at 10 is just past the end and the reply
  // states only the size.
  AssetReply past = open_asset(grants, encode(v / "Images/photo one.PNG"), "bytes=10-");
  EXPECT_EQ(past.status, 416);
  EXPECT_EQ(header(past, "Content-Range"), "bytes */10");

  // The path written plainly in the URI works too.
  EXPECT_EQ(open_asset(grants, (v / "Images/photo%20one.PNG").string(), std::nullopt).status, 200);
  EXPECT_EQ(asset_content_type("a/clip.WEBM"), "video/webm");
  EXPECT_EQ(asset_content_type("a/voice.m4a"), "audio/mp4");
}

TEST_F(VaultAssetTest, RefusesWhatIsNotAGrantedFile) {
  fs::create_symlink(outside / "secret.png", v / "Images/link.png");
  // Status 403 stands for a path that leads out of the vault, be it through a symlink or through
  // `..` hidden in escaped slashes, so the path must be decoded before it is judged. Status 404
  // stands for a missing file or a folder inside the vault, and for a path that can't be decoded
  // or isn't absolute.
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {encode(outside / "secret.png"), 403},
      {encode(outside / "missing.png"), 403}, // outside: the same answer whether it exists or not
      {encode(outside / "no/such/folder.png"), 403},
      {encode(v / "Images/link.png"), 403},
      {encode(v / "Images/link.png/below"), 403},
      {encode(v) + "%2F..%2F" + outside.filename().string() + "%2Fsecret.png", 403},
      {encode(v / "Images/missing.png"), 404},
      {encode(v / "Images"), 404},
      {"/%zz", 404},
      {"relative.png", 404},
  };
  for (const auto &c : cases) EXPECT_EQ(open_asset(grants, c.path, std::nullopt).status, c.status) << c.path;
  grants.set(outside); // another vault: the old one's files are no longer served
  EXPECT_EQ(open_asset(grants, encode(v / "Images/photo one.PNG"), std::nullopt).status, 403);
}

} // namespace
} // namespace pernoka
