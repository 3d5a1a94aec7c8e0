/*
 * Checks how server origins become the web view's CORS patterns. cors_patterns_for returns either
 * the patterns or one error text, and the two helpers each unwrap one side of it. The last test
 * goes through the command, which hands accepted patterns to an installed sink and reports them
 * back. That sink is shared state, so the test clears it before and after use.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "lib/args.h"
#include "lib/cors_allowlist.h"

namespace pernoka {
namespace {

std::vector<std::string> patterns(Json origins) {
  auto got = cors_patterns_for(origins);
  // Records the failure but goes on; the empty list returned below then fails the caller's
  // comparison as well.
  if (auto *error = std::get_if<std::string>(&got)) ADD_FAILURE() << *error;
  auto *list = std::get_if<std::vector<std::string>>(&got);
  return list ? *list : std::vector<std::string>{};
}

std::string refusal(Json origins) {
  auto got = cors_patterns_for(origins);
  auto *error = std::get_if<std::string>(&got);
  // A fixed text stands for acceptance, so an origin let through by mistake shows up as a plain
  // mismatch instead of a bad access.
  return error ? *error : "(accepted)";
}

TEST(CorsAllowlist, OriginsBecomePatternsOfTheirHost) {
  // The web view matches a pattern's host without its port: a pattern with a port would match nothing.
  EXPECT_EQ(patterns({"https://dav.example.com", "https://127.0.0.1:8443", "https://[::1]:9000"}),
            (std::vector<std::string>{"https://dav.example.com/*", "https://127.0.0.1/*", "https://[::1]/*"}));
  // Hosts in lower case; the same host twice is one pattern.
  EXPECT_EQ(patterns({"HTTPS://Dav.Example.COM:443", "https://dav.example.com", "https://x.ru:08080"}),
            (std::vector<std::string>{"https://dav.example.com/*", "https://x.ru/*"}));
  // An empty list is valid and gives no patterns; it is not an error.
  EXPECT_TRUE(patterns(Json::array()).empty());
}

TEST(CorsAllowlist, RefusesAnythingButAnHttpsOrigin) {
  // Each would widen the list beyond one server, or is no origin at all.
  for (const char *origin : {"http://dav.example.com", "https://", "https://dav.example.com/", "https://dav.example.com/dav",
                             "https://*.example.com", "https://*", "https://user@dav.example.com",
                             "https://dav.example.com?x", "https://dav.example.com#x", "https://dav..example.com",
                             "https://dav.example.com:", "https://dav.example.com:0", "https://dav.example.com:65536",
                             "https://dav.example.com:1x", "https://dav example.com", "https://dav.example.com\\",
                             "https://%64av.example.com", "ftp://dav.example.com", " https://dav.example.com",
                             "https://[::1", "https://[zz::1]", "app://localhost"}) {
    // The refusal quotes the origin exactly as given, even with its leading space or backslash, so
    // the user can see which entry is meant.
    EXPECT_EQ(refusal({origin}), std::string("недопустимый адрес сервера: ") + origin + " (нужен вид https://сервер[:порт])");
  }
  // One refused origin refuses the whole list.
  EXPECT_NE(refusal({"https://ok.example.com", "http://bad.example.com"}), "(accepted)");
  Json many = Json::array();
  // The bound is inclusive, so this makes one origin more than allowed: 17 against a limit of 16.
  // The hosts all differ, so none merge into one pattern.
  for (std::size_t i = 0; i <= kMaxCorsOrigins; ++i) many.push_back("https://h" + std::to_string(i) + ".example.com");
  EXPECT_EQ(refusal(many), "слишком много серверов: 17 (не больше 16)");
  // One fewer gives exactly the limit, which must still pass.
  many.erase(many.end() - 1);
  EXPECT_EQ(patterns(many).size(), kMaxCorsOrigins);
}

TEST(CorsAllowlist, TheCommandSetsTheListThroughTheSinkAndRefusesBadArguments) {
  test::TempDir dir;
  test::FakeHost fake(dir.path);
  std::vector<std::vector<std::string>> applied;
  Request r;
  r.command = "cors_allow_origins";
  r.args = {{"origins", {"https://dav.example.com:8443"}}};
  Host *host = &fake.host;
  install_cors_allowlist_sink(nullptr);
  // Without a sink there is no window to apply the list to, so even a valid list is answered with
  // an error.
  EXPECT_EQ(cors_allow_origins(r, *host).error, "окно приложения ещё не открыто");
  install_cors_allowlist_sink([&](const std::vector<std::string> &p) { applied.push_back(p); });
  Answer ok = cors_allow_origins(r, *host);
  ASSERT_TRUE(ok.ok()) << ok.error;
  // The answer holds the patterns put in force, not the origins asked for: the port is gone.
  EXPECT_EQ(ok.value, Json({"https://dav.example.com/*"}));
  r.args = {{"origins", {"http://dav.example.com"}}};
  EXPECT_FALSE(cors_allow_origins(r, *host).ok());
  // A value of the wrong shape throws ArgumentError, whereas a well-formed list with a bad origin
  // comes back as an ordinary error answer.
  for (Json bad : {Json("https://dav.example.com"), Json({1}), Json::object()}) {
    r.args = {{"origins", bad}};
    EXPECT_THROW(cors_allow_origins(r, *host), ArgumentError) << bad.dump();
  }
  // A refused list leaves the one in force as it was.
  EXPECT_EQ(applied, (std::vector<std::vector<std::string>>{{"https://dav.example.com/*"}}));
  // The sink refers to the local list of applied patterns, so it must not outlive this test.
  install_cors_allowlist_sink(nullptr);
}

} // namespace
} // namespace pernoka
