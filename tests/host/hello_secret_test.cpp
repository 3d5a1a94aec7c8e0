// Hello secrets over the keyring provider with an in-memory keyring, and the commands with a
// scripted confirmation asked on the main loop.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sys/stat.h>

#include "fake_secret_store.h"
#include "fakes.h"
#include "hello/hello_commands.h"
#include "hello/hello_key_file.h"
#include "hello/keyring_hello_provider.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

// The store is shared with the provider, so a test can read or clear its entries, or set it down,
// while the provider goes on using it. Member order matters: data is built from dir, and provider
// from store.
struct HelloFixture : ::testing::Test {
  test::TempDir dir;
  fs::path data = dir.path / "data";
  std::shared_ptr<test::FakeSecretStore> store = std::make_shared<test::FakeSecretStore>();
  KeyringHelloProvider provider{store};
  const Bytes secret = Bytes(32, 0xA5);

  // The name is the UTF-8 bytes of "vault" in hex: v is 76, a is 61, u is 75, l is 6c, t is 74. It
  // is written out rather than computed, so tests that read the file fail if the naming changes.
  fs::path key_file() const { return data / "hello" / "7661756c74.bin"; }
  Bytes file_bytes() const {
    std::ifstream in(key_file(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write_file(const Bytes &b) const {
    std::ofstream(key_file(), std::ios::binary).write(reinterpret_cast<const char *>(b.data()), b.size());
  }
  // Has three outcomes: the secret, an empty optional when the file can't be opened with the
  // keyring's key, or an error text.
  std::variant<std::optional<Bytes>, std::string> unlock() { return hello_unlock_secret(data, provider, "vault"); }
};

TEST_F(HelloFixture, EnrolsAndUnlocks) {
  ASSERT_EQ(hello_protect_secret(data, provider, "vault", secret), std::nullopt);
  Bytes bytes = file_bytes();
  // 13 bytes of header, the 32-byte secret and 16 bytes more make 61; DamagedFiles cuts a file
  // down to that header.
  ASSERT_EQ(bytes.size(), 61u);
  EXPECT_EQ(bytes[0], 1);
  // Looks for a run of eight 0xA5 bytes, as a single one could turn up in encrypted bytes by
  // chance.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), secret.begin(), secret.begin() + 8), bytes.end());
  struct stat st;
  ASSERT_EQ(::stat(key_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(key_file().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(store->entries.count("ru.tovlo.pernoka.vault"), 1u);

  auto got = unlock();
  ASSERT_TRUE(std::holds_alternative<std::optional<Bytes>>(got));
  EXPECT_EQ(std::get<std::optional<Bytes>>(got), secret);
  EXPECT_EQ(fs::directory_iterator(key_file().parent_path()) == fs::directory_iterator(), false);
  // No temporary file is left beside the key file.
  EXPECT_EQ(std::distance(fs::directory_iterator(key_file().parent_path()), fs::directory_iterator()), 1);
}

// The credential stays in the keyring throughout, so each outcome comes from the file's bytes
// alone. A file too short for its header, or of another format, gives an error text; one with a
// whole header whose content fails to open gives an empty optional.
TEST_F(HelloFixture, DamagedFiles) {
  ASSERT_EQ(hello_protect_secret(data, provider, "vault", secret), std::nullopt);
  Bytes good = file_bytes();
  Bytes second_format = good;
  second_format[0] = 2;
  Bytes tampered = good;
  tampered.back() ^= 1;
  struct Case {
    const char *name;
    Bytes bytes;
    std::variant<std::optional<Bytes>, std::string> want;
  } cases[] = {
      {"empty", {}, std::string(kHelloDamaged)},
      {"twelve bytes", Bytes(good.begin(), good.begin() + 12), std::string(kHelloDamaged)},
      {"format 2", second_format, std::string(kHelloDamaged)},
      {"header only", Bytes(good.begin(), good.begin() + 13), std::optional<Bytes>{}},
      {"tampered tag", tampered, std::optional<Bytes>{}},
  };
  for (const auto &c : cases) {
    write_file(c.bytes);
    EXPECT_EQ(unlock(), c.want) << c.name;
  }
}

TEST_F(HelloFixture, SecondEnrolmentReplacesTheFirst) {
  ASSERT_EQ(hello_protect_secret(data, provider, "vault", secret), std::nullopt);
  Bytes first = file_bytes();
  const Bytes other(32, 0x3C);
  ASSERT_EQ(hello_protect_secret(data, provider, "vault", other), std::nullopt);
  EXPECT_EQ(std::get<std::optional<Bytes>>(unlock()), other);
  // The first file no longer opens under the new credential.
  write_file(first);
  // std::get throws if the variant holds an error text, so this also shows that a stale file
  // counts as one that doesn't open, not as a damaged one.
  EXPECT_EQ(std::get<std::optional<Bytes>>(unlock()), std::nullopt);
}

TEST_F(HelloFixture, Removal) {
  EXPECT_EQ(hello_remove_secret(data, &provider, "vault"), std::nullopt); // nothing there at all
  ASSERT_EQ(hello_protect_secret(data, provider, "vault", secret), std::nullopt);
  EXPECT_EQ(hello_remove_secret(data, &provider, "vault"), std::nullopt);
  EXPECT_FALSE(fs::exists(key_file()));
  // The credential goes with the file, or the keyring would keep a key with nothing left to open.
  EXPECT_TRUE(store->entries.empty());
  // A keyring that fails does not fail the removal of the file.
  ASSERT_EQ(hello_protect_secret(data, provider, "vault", secret), std::nullopt);
  store->down = true;
  EXPECT_EQ(hello_remove_secret(data, &provider, "vault"), std::nullopt);
  EXPECT_FALSE(fs::exists(key_file()));
}

TEST_F(HelloFixture, KeyringFailuresAreHelloErrors) {
  store->down = true;
  EXPECT_FALSE(provider.available());
  EXPECT_EQ(hello_protect_secret(data, provider, "vault", secret),
            "Windows Hello: Cannot autolaunch D-Bus without X11 $DISPLAY");
  // No key file may appear when the keyring can't keep its credential: nothing could open it
  // later.
  EXPECT_FALSE(fs::exists(key_file()));
}

TEST_F(HelloFixture, KeyFileNames) {
  EXPECT_EQ(hello_key_file_name("vault"), "7661756c74.bin");
  // Eight bytes for the four Cyrillic letters, then 2f 2e 2e: the slash and dots become hex
  // digits, so a key id can't lead out of the folder.
  EXPECT_EQ(hello_key_file_name("ключ/.."), "d0bad0bbd18ed1872f2e2e.bin");
  // A data folder that cannot hold the "hello" folder.
  fs::create_directories(data);
  std::ofstream(data / "hello") << "a file in the way";
  auto path = hello_key_file_path(data, "vault");
  ASSERT_TRUE(std::holds_alternative<std::string>(path));
  EXPECT_EQ(std::get<std::string>(path).rfind((data / "hello").string() + ": ", 0), 0u);
}

// The commands as the page calls them: the confirmation is asked on the main loop (the test thread
// plays it), only where there is something to confirm, and a declined one changes nothing.
struct HelloCommandsTest : HelloFixture {
  // Rooted in the same temporary folder as the fixture, so key_file() and write_file() reach the
  // file the commands use.
  test::FakeHost fake{dir.path};
  std::vector<HelloPrompt> prompts;
  bool agree = true;
  bool asked_on_main = true;

  void SetUp() override {
    install_hello_provider(std::make_shared<KeyringHelloProvider>(store), [this](HelloPrompt p, std::function<void(bool)> answer) {
      prompts.push_back(p);
      asked_on_main = asked_on_main && fake.main.on_main_thread();
      answer(agree);
    });
  }
  // The installed callback captures this fixture, so it has to be dropped before the fixture is
  // destroyed.
  void TearDown() override { install_hello_provider(nullptr); }

  // Runs a command and plays the main loop until it answers. Waiting on the future alone would
  // block for good, because the confirmation is queued for the loop that this thread drains. The
  // promise is held by a shared pointer because std::function needs a callable that can be copied,
  // and a promise can't be.
  Answer call(void (*command)(std::shared_ptr<const Request>, Host &, Responder), Json args) {
    auto r = std::make_shared<Request>();
    r->args = std::move(args);
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    command(r, fake.host, [promise](Answer a) { promise->set_value(std::move(a)); });
    while (answer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) fake.main.drain();
    return answer.get();
  }
  Answer enroll(Json secret) { return call(hello_enroll_command, {{"keyId", "vault"}, {"secret", std::move(secret)}}); }
  // Hides the fixture's unlock(), so in these tests the name goes through the command and its
  // prompt.
  Answer unlock() { return call(hello_unlock_command, {{"keyId", "vault"}}); }
};

TEST_F(HelloCommandsTest, AskOnlyWhereThereIsSomethingToConfirm) {
  EXPECT_TRUE(unlock().value.is_null()) << "never enrolled";
  EXPECT_TRUE(prompts.empty());

  ASSERT_TRUE(enroll(Json::array({1, 2, 3})).value.is_null());
  EXPECT_EQ(unlock().value, Json::array({1, 2, 3}));
  EXPECT_EQ(prompts, (std::vector<HelloPrompt>{HelloPrompt::Enroll, HelloPrompt::Unlock}));
  EXPECT_TRUE(asked_on_main);

  // A damaged key file answers its error without a prompt.
  prompts.clear();
  write_file(Bytes(5, 1));
  EXPECT_EQ(unlock().error, kHelloDamaged);
  EXPECT_TRUE(prompts.empty());
  // So does a key file whose credential is gone from the keyring.
  ASSERT_TRUE(enroll(Json::array({4})).value.is_null());
  store->entries.clear();
  prompts.clear();
  EXPECT_TRUE(unlock().value.is_null());
  EXPECT_TRUE(prompts.empty());
}

TEST_F(HelloCommandsTest, ADeclinedConfirmationChangesNothing) {
  ASSERT_TRUE(enroll(Json::array({1, 2, 3})).value.is_null());
  Bytes before = file_bytes();
  std::string key_before = store->entries["ru.tovlo.pernoka.vault"];
  agree = false;
  EXPECT_EQ(enroll(Json::array({9})).error, "Windows Hello не подтвердил личность");
  EXPECT_EQ(file_bytes(), before);
  EXPECT_EQ(store->entries["ru.tovlo.pernoka.vault"], key_before);
  // A declined unlock answers null, just as for a key never enrolled, while a declined enrolment
  // is an error.
  EXPECT_TRUE(unlock().value.is_null());
  agree = true;
  EXPECT_EQ(unlock().value, Json::array({1, 2, 3}));
}

TEST_F(HelloCommandsTest, AvailabilityFollowsTheProvider) {
  Request r;
  r.args = {{"keyId", "vault"}};
  // Availability and removal return their answer directly, so no main loop has to be played for
  // them.
  EXPECT_TRUE(hello_available_command(r, fake.host).value.get<bool>());
  ASSERT_TRUE(enroll(Json::array({1})).value.is_null());
  EXPECT_TRUE(hello_remove_command(r, fake.host).value.is_null());
  EXPECT_TRUE(unlock().value.is_null());
  install_hello_provider(nullptr);
  EXPECT_FALSE(hello_available_command(r, fake.host).value.get<bool>());
  EXPECT_EQ(unlock().error, "Windows Hello: недоступно");
}

} // namespace
} // namespace pernoka
