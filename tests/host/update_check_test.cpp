// The updater facility against a scripted HTTPS client and keys made in the test.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "fakes.h"
#include "lib/update_install.h"
#include "lib/update_manifest.h"
#include "lib/updater.h"
#include "minisign_test_signer.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

// Answers by exact URL from `answers` and records each request, including those it has no answer
// for. An unscripted URL gives an error string, as a failed connection would, so a test that
// reaches an unexpected address fails with a text of its own.
struct ScriptedHttp : HttpClient {
  std::variant<HttpResponse, std::string> get(const std::string &url, std::uint64_t max_bytes,
                                              const HttpProgress *progress) override {
    requested.push_back(url);
    auto it = answers.find(url);
    if (it == answers.end()) return std::string("Could not resolve host");
    HttpResponse r = it->second;
    // The caller's size limit is applied before any progress is reported, so an oversized body
    // gives an error and no events.
    if (r.body.size() > max_bytes) return std::string("too large");
    if (progress) {
      progress->started(r.body.size());
      // Reports the body in pieces of 100,000 bytes with the rest in the last one, so the pieces
      // add up to the size given to started().
      for (std::size_t at = 0; at < r.body.size(); at += 100'000) progress->received(std::min<std::size_t>(100'000, r.body.size() - at));
    }
    return r;
  }
  std::map<std::string, HttpResponse> answers;
  std::vector<std::string> requested;
};

HttpResponse ok(const std::string &body) { return {200, Bytes(body.begin(), body.end())}; }

struct UpdateFixture : ::testing::Test {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  ScriptedHttp http;
  test::Signer signer;
  // What the template in config() becomes once `linux` and `0.2.0` are filled in. Since offer()
  // scripts its answer under this address, a template filled in differently would find nothing.
  const std::string endpoint = "https://updates.test/api/v1/updates/linux/0.2.0";
  const std::string bundle_url = "https://updates.test/pernoka-0.3.0.AppImage";
  // Large enough for seven pieces of 100,000 bytes, which lets a test tell merged progress events
  // from one event per piece.
  Bytes bundle = Bytes(700'000, 0x7f);
  fs::path target = dir.path / "pernoka.AppImage";

  UpdaterConfig config() {
    UpdaterConfig c;
    c.endpoint_template = "https://updates.test/api/v1/updates/{{target}}/{{current_version}}";
    // The public half of `signer`, so signatures made by that member verify and those of another
    // Signer don't.
    c.pubkey = signer.public_text();
    c.current_version = "0.2.0";
    c.arch = "x86_64";
    // Setting a target marks the install as one the updater may replace. Without it, check()
    // reports nothing and asks no server.
    c.install_target = target;
    return c;
  }
  // Scripts the manifest at the endpoint, replacing the one offered before. An empty url stands
  // for bundle_url. The platform key `linux-x86_64` has to match the arch set in config(), or no
  // build would be found.
  void offer(const std::string &version, const std::string &signature, const std::string &url = "") {
    Json manifest = {{"version", version},
                     {"notes", "Исправления"},
                     {"pub_date", "2026-05-01T10:00:00Z"},
                     {"platforms", {{"linux-x86_64", {{"url", url.empty() ? bundle_url : url}, {"signature", signature}}}}}};
    http.answers[endpoint] = ok(manifest.dump());
  }
  void SetUp() override {
    // The old contents show whether the program was replaced, and the mode 0750 set next is
    // distinct enough to show whether an install keeps it.
    std::ofstream(target, std::ios::binary) << "old program";
    ::chmod(target.c_str(), 0750);
  }
  std::string target_text() const {
    std::ifstream in(target, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Counts the entries of the temporary folder. The target itself is one, so a result of 1 means
  // that no partial or temporary file was left next to it.
  std::size_t files_beside() const { return std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()); }
};

TEST_F(UpdateFixture, OffersVerifiesAndInstalls) {
  // The trusted comment names the file and the version, and both must agree with the offer: the
  // version with the manifest, the file with the last segment of the bundle's URL.
  offer("0.3.0", signer.signature_text(bundle, true, "timestamp:1\tfile:pernoka-0.3.0.AppImage\tversion:0.3.0"));
  http.answers[bundle_url] = {200, bundle};
  Updater updater(config(), http, fake.events);
  fake.events.listen(kUpdaterProgressEvent);
  Answer found = updater.check();
  ASSERT_TRUE(found.ok()) << found.error;
  EXPECT_EQ(found.value["version"], "0.3.0");
  EXPECT_EQ(found.value["currentVersion"], "0.2.0");
  EXPECT_EQ(found.value["notes"], "Исправления");
  EXPECT_EQ(found.value["pubDate"], "2026-05-01T10:00:00Z");
  EXPECT_EQ(found.value["url"], bundle_url);
  // The check alone must not fetch the bundle; that waits for the download call.
  EXPECT_EQ(http.requested, std::vector<std::string>{endpoint});

  // The rid from the check is the handle for the later calls. It is passed as a double, the way a
  // JSON number arrives.
  Answer done = updater.download_and_install(found.value["rid"].get<double>());
  ASSERT_TRUE(done.ok()) << done.error;
  EXPECT_EQ(target_text(), std::string(bundle.begin(), bundle.end()));
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The new file has to take over the permissions of the old one, or the program might no longer
  // be executable.
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(files_beside(), 1u);

  // The progress events reach the page through the main loop, so they are read only after the
  // drain.
  fake.main.drain();
  std::uint64_t received = 0;
  std::vector<std::string> kinds;
  for (auto &[name, payload] : fake.page.seen) {
    ASSERT_EQ(name, kUpdaterProgressEvent);
    kinds.push_back(payload["event"]);
    if (payload["event"] == "Progress") received += payload["chunkLength"].get<std::uint64_t>();
    if (payload["event"] == "Started") EXPECT_EQ(payload["contentLength"], bundle.size());
  }
  EXPECT_EQ(received, bundle.size());
  EXPECT_EQ(kinds.front(), "Started");
  EXPECT_EQ(kinds.back(), "Finished");
  // One event for each of the seven pieces would make nine with Started and Finished. Fewer than
  // seven shows that pieces were merged, while the sum above shows that no bytes were lost by it.
  EXPECT_LT(kinds.size(), 7u); // progress comes in steps, not per network chunk
}

TEST_F(UpdateFixture, RefusesBundlesThatDoNotVerify) {
  test::Signer other;
  // Gives the second signer a key id of its own, so the refusal can say that another key was used.
  other.key_id = {9, 9, 9, 9, 9, 9, 9, 9};
  Bytes tampered = bundle;
  tampered[1234] ^= 1;
  std::string comment_changed = signer.signature_text(bundle, true, "file:pernoka.AppImage");
  // The comment is altered after signing and keeps its length. The bundle's own signature still
  // holds, so only the check of the signed comment can refuse this case.
  comment_changed.replace(comment_changed.find("file:"), 5, "fyle:");
  struct Case {
    const char *name;
    std::string signature;
    Bytes served;
    std::string error;
  } cases[] = {
      {"tampered bundle", signer.signature_text(bundle, true, "c"), tampered, "подпись обновления не сходится: подпись файла не сходится"},
      {"tampered legacy bundle", signer.signature_text(bundle, false, "c"), tampered, "подпись обновления не сходится: подпись файла не сходится"},
      {"other key", other.signature_text(bundle, true, "c"), bundle, "подпись обновления не сходится: подпись сделана другим ключом"},
      {"changed trusted comment", comment_changed, bundle, "подпись обновления не сходится: доверенный комментарий подписи изменён"},
      {"no signature", "", bundle, "в обновлении нет сборки для linux-x86_64"},
      {"garbled signature", "untrusted comment: x\nnot base64\n", bundle, "подпись обновления не читается"},
  };
  for (const auto &c : cases) {
    offer("0.3.0", c.signature);
    http.answers[bundle_url] = {200, c.served};
    Updater updater(config(), http, fake.events);
    Answer found = updater.check();
    // Some cases are refused by the check and others by the download. Falling back to `found` lets
    // one `error` field cover both stages.
    Answer done = found.ok() ? updater.download_and_install(found.value["rid"].get<double>()) : found;
    EXPECT_EQ(done.error, c.error) << c.name;
    // A refusal must leave the installed program untouched and nothing beside it, whichever stage
    // it came from.
    EXPECT_EQ(target_text(), "old program") << c.name;
    EXPECT_EQ(files_beside(), 1u) << c.name;
  }
}

TEST_F(UpdateFixture, FailsClosedOnConfiguration) {
  offer("0.3.0", signer.signature_text(bundle, true, "c"));
  struct Case {
    const char *name;
    std::function<void(UpdaterConfig &)> change;
    std::string error;
  } cases[] = {
      {"empty key", [](UpdaterConfig &c) { c.pubkey = ""; }, "обновления не настроены: нет открытого ключа"},
      {"placeholder key", [](UpdaterConfig &c) { c.pubkey = "REPLACE_WITH_RELEASE_KEY"; }, "обновления не настроены: открытый ключ не читается"},
      {"plain http", [](UpdaterConfig &c) { c.endpoint_template = "http://updates.test/{{target}}/{{current_version}}"; }, "адрес обновлений не HTTPS"},
  };
  for (const auto &c : cases) {
    // The client is shared by all cases, so the list is emptied to show that this configuration
    // was refused before any request went out.
    http.requested.clear();
    UpdaterConfig cfg = config();
    c.change(cfg);
    Updater updater(cfg, http, fake.events);
    EXPECT_EQ(updater.check().error, c.error) << c.name;
    EXPECT_TRUE(http.requested.empty()) << c.name;
  }
  // A bundle offered over plain HTTP is not fetched.
  offer("0.3.0", signer.signature_text(bundle, true, "c"), "http://updates.test/pernoka.AppImage");
  Updater updater(config(), http, fake.events);
  Answer found = updater.check();
  ASSERT_TRUE(found.ok());
  // The plain HTTP address has no scripted answer, so an attempt to fetch it would end in "Could
  // not resolve host" and not in this refusal.
  EXPECT_EQ(updater.download_and_install(found.value["rid"].get<double>()).error, "адрес загрузки обновления не HTTPS");
  EXPECT_EQ(target_text(), "old program");
}

TEST_F(UpdateFixture, NothingNewer) {
  const std::string sig = signer.signature_text(bundle, true, "c");
  // The same version, a lower one, a pre-release of the current one, which ranks below it, and one
  // that differs only in build metadata, which has no rank. Each gives a successful answer holding
  // null.
  for (const char *version : {"0.2.0", "0.1.9", "0.2.0-rc.1", "0.2.0+rebuild"}) {
    offer(version, sig);
    Updater updater(config(), http, fake.events);
    Answer a = updater.check();
    EXPECT_TRUE(a.ok() && a.value.is_null()) << version << " " << a.error;
  }
  // A version that can't be read is an error, not the same as having nothing newer.
  offer("soon", sig);
  EXPECT_EQ(Updater(config(), http, fake.events).check().error, "версия обновления не читается: soon");
  // Status 204 is the server's way of saying there is no update, so it gives null where 503 below
  // gives an error.
  http.answers[endpoint] = {204, {}};
  EXPECT_TRUE(Updater(config(), http, fake.events).check().value.is_null());
  http.answers[endpoint] = {503, {}};
  EXPECT_EQ(Updater(config(), http, fake.events).check().error, "сервер обновлений ответил 503");
  http.answers[endpoint] = ok("<html>");
  EXPECT_EQ(Updater(config(), http, fake.events).check().error, "ответ сервера обновлений не читается");
  // An install that is not the user's own asks nobody.
  http.requested.clear();
  UpdaterConfig packaged = config();
  packaged.install_target.reset();
  EXPECT_TRUE(Updater(packaged, http, fake.events).check().value.is_null());
  EXPECT_TRUE(http.requested.empty());
}

// The signature's trusted comment names the release it was made for: an older bundle, signed for
// its own version and file, offered as a newer version (or under another file) is refused.
TEST_F(UpdateFixture, RefusesASignatureMadeForAnotherRelease) {
  // The last segment of this address is the file name the signature is held against.
  const std::string older = "https://updates.test/pernoka-0.2.1.AppImage";
  // Each signature here is made with the right key over the very bundle that is served, so only
  // the trusted comment can cause the refusal. Its fields may be split by tabs or spaces. A
  // version given twice counts as none, and `0.3.0-rc.1` doesn't pass for `0.3.0`.
  struct Case {
    const char *name;
    std::string version, url, comment, error;
  } cases[] = {
      {"an older release offered as 9.9.9", "9.9.9", older, "timestamp:1\tfile:pernoka-0.2.1.AppImage\tversion:0.2.1",
       "подпись обновления не сходится: подпись выдана не для версии 9.9.9 (в подписи: 0.2.1)"},
      {"no version signed", "0.3.0", bundle_url, "timestamp:1\tfile:pernoka-0.3.0.AppImage",
       "подпись обновления не сходится: подпись выдана не для версии 0.3.0 (в подписи: версии нет)"},
      {"the version twice", "0.3.0", bundle_url, "version:0.3.0 version:0.2.1 file:pernoka-0.3.0.AppImage",
       "подпись обновления не сходится: подпись выдана не для версии 0.3.0 (в подписи: версии нет)"},
      {"another file", "0.3.0", older, "file:pernoka-0.3.0.AppImage version:0.3.0",
       "подпись обновления не сходится: подпись выдана не для файла pernoka-0.2.1.AppImage (в подписи: pernoka-0.3.0.AppImage)"},
      {"a version with a suffix", "0.3.0", bundle_url, "file:pernoka-0.3.0.AppImage version:0.3.0-rc.1",
       "подпись обновления не сходится: подпись выдана не для версии 0.3.0 (в подписи: 0.3.0-rc.1)"},
  };
  for (const auto &c : cases) {
    offer(c.version, signer.signature_text(bundle, true, c.comment), c.url);
    http.answers[c.url] = {200, bundle};
    Updater updater(config(), http, fake.events);
    Answer found = updater.check();
    // The check still succeeds: the comment is compared with the offer only when the bundle is
    // downloaded.
    ASSERT_TRUE(found.ok()) << c.name << ": " << found.error;
    EXPECT_EQ(updater.download_and_install(found.value["rid"].get<double>()).error, c.error) << c.name;
    EXPECT_EQ(target_text(), "old program") << c.name;
    EXPECT_EQ(files_beside(), 1u) << c.name;
  }
  // The file name is the URL's last segment, decoded, without query or fragment.
  EXPECT_EQ(bundle_file_name("https://h.test/a/b/pernoka%201.AppImage?x=1#f"), "pernoka 1.AppImage");
  // With no path after the host the result is empty, so the host is never taken for a file name.
  EXPECT_EQ(bundle_file_name("https://h.test"), "");
  EXPECT_EQ(bundle_file_name("https://h.test/"), "");
}

// Follows one rid through its life: install needs a download first, a download leaves the program
// alone, and close ends the rid.
TEST_F(UpdateFixture, ResourcesFollowTheCheck) {
  offer("0.3.0", signer.signature_text(bundle, true, "file:pernoka-0.3.0.AppImage version:0.3.0"));
  http.answers[bundle_url] = {200, bundle};
  Updater updater(config(), http, fake.events);
  Answer found = updater.check();
  ASSERT_TRUE(found.ok());
  double rid = found.value["rid"].get<double>();
  EXPECT_EQ(updater.install(rid).error, "обновление не загружено");
  EXPECT_TRUE(updater.download(rid).ok());
  EXPECT_EQ(target_text(), "old program"); // downloading alone installs nothing
  updater.close(rid);
  // The bundle had been downloaded, yet the error is now "not found": closing drops the download
  // together with the rid.
  EXPECT_EQ(updater.install(rid).error, "обновление не найдено");
  // A rid comes in as a double, so a fraction is possible; it has to match nothing instead of
  // being rounded to a whole id.
  EXPECT_EQ(updater.download(0.5).error, "обновление не найдено");
}

TEST(SelfOwnedInstall, OnlyTheUsersOwnFiles) {
  test::TempDir dir;
  const fs::path program = dir.path / "pernoka-desktop";
  std::ofstream(program) << "x";
  // The result is the canonical path, so the comparison also holds when the temporary folder is
  // reached through a symlink.
  EXPECT_EQ(self_owned_install(program), fs::canonical(program));
  EXPECT_EQ(self_owned_install(dir.path / "missing"), std::nullopt);
  // A folder is refused even though the user owns it, as only a file can be replaced by a new
  // program.
  EXPECT_EQ(self_owned_install(dir.path), std::nullopt);
  EXPECT_EQ(self_owned_install("/usr/bin/env"), std::nullopt);
}

} // namespace
} // namespace pernoka
