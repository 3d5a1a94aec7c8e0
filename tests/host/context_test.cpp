// The generated context: configuration, embedded page, script hashes, policy and grants.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "gen_lib.h"
#include "lib/app_context.h"
#include "lib/bridge_trust.h"

namespace pernoka {
namespace {

namespace fs = std::filesystem;

// Built on first use and then shared by the tests, so they all look at one context; the const
// reference keeps one test from changing it for the next.
const AppContext &ctx() {
  static AppContext c = build_app_context();
  return c;
}

// Binary mode keeps the bytes as they are on disk, which the exact comparison with the embedded
// copy needs. A file that cannot be opened reads as empty.
Bytes read_file(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ContextTest, ConfigurationValues) {
  const AppConfig &c = ctx().config;
  EXPECT_EQ(c.product_name, "ПЕРНОКА");
  EXPECT_EQ(c.main_binary_name, "pernoka-desktop");
  EXPECT_EQ(c.version, "0.2.0");
  EXPECT_EQ(c.identifier, "ru.tovlo.pernoka");
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig &w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "ПЕРНОКА");
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1280, 832));
  EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(640, 480));
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.drag_drop_enabled);
  // The components are gathered into vectors so one check covers all four. The extra parentheses
  // keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<int>{w.background[0], w.background[1], w.background[2], w.background[3]}),
            (std::vector<int>{251, 250, 247, 255}));
  EXPECT_EQ(c.csp_exempt, std::vector<std::string>{"style-src"});
  EXPECT_EQ(c.plugins["deep-link"]["desktop"]["schemes"], Json::array({"pernoka"}));
  EXPECT_EQ(c.plugins["fs"]["requireLiteralLeadingDot"], false);
  EXPECT_EQ(c.plugins["updater"]["windows"]["installMode"], "passive");
  std::string endpoint = c.plugins["updater"]["endpoints"][0];
  // rfind with position 0 can match only at the very start, so this is a prefix test: it gives 0
  // for a match and npos otherwise.
  EXPECT_EQ(endpoint.rfind("https://", 0), 0u);
  // The placeholders in double braces must still be in the configured text; nothing may have
  // filled them in at this stage.
  EXPECT_NE(endpoint.find("/api/v1/updates/{{target}}/{{current_version}}"), std::string::npos);
  EXPECT_EQ(c.icons.size(), 6u);
  const PackageInfo &p = ctx().package;
  EXPECT_EQ(p.description, "ПЕРНОКА — спокойное приложение для заметок в Markdown");
  EXPECT_EQ(std::vector<int>({p.major, p.minor, p.patch}), std::vector<int>({0, 2, 0}));
  // 1024 bytes at four per pixel make 256 pixels.
  EXPECT_EQ(ctx().default_icon.rgba.size(), 1024u);
}

TEST(ContextTest, PolicyText) {
  EXPECT_EQ(ctx().config.csp,
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' asset: data: blob:; font-src 'self' data:; media-src 'self' asset: blob: data:; "
            "connect-src 'self' ipc: asset: https: wss: data: blob:; object-src 'none'; frame-src 'none'; "
            "base-uri 'self'; form-action 'none'");
  // The policy for a page is the configured text plus the hashes of that page's scripts, so it is
  // checked apart from the plain text above.
  std::string served = ctx().csp_for("/index.html");
  // Hashes join script-src only; style-src stays exactly as written.
  auto script = served.substr(served.find("script-src"), served.find(';', served.find("script-src")) - served.find("script-src"));
  // The search runs over the script-src directive alone, cut out up to its semicolon, so a hash
  // that landed in another directive would not count.
  for (const auto &h : ctx().assets->script_hashes("/index.html")) EXPECT_NE(script.find(h), std::string::npos);
  // The closing semicolon is part of the match, so anything appended to the directive fails it. A
  // hash there would make browsers ignore 'unsafe-inline' and block inline styles.
  EXPECT_NE(served.find("style-src 'self' 'unsafe-inline';"), std::string::npos);
}

// Works in both directions: each file on disk must be found with the same bytes, and the embedded
// keys must hold nothing beyond those files.
TEST(ContextTest, EveryFileOfTheBuiltPageIsEmbeddedAndLooksUpExactly) {
  const fs::path dist = PERNOKA_DIST_DIR;
  std::set<std::string> files;
  for (const auto &e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    // A key is the path below the build folder with a leading slash, so assets/a.js becomes
    // "/assets/a.js". generic_string gives forward slashes on any platform.
    std::string key = "/" + fs::relative(e.path(), dist).generic_string();
    files.insert(key);
    auto bytes = ctx().assets->get(key);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(*bytes, read_file(e.path())) << key;
  }
  auto keys = ctx().assets->keys();
  // Both sides become sets because the order of keys() is of no interest here.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), files);
  ASSERT_TRUE(ctx().assets->get("/index.html"));
  // Near misses in case, leading slash, length and trailing space. "/" is among them: the lookup
  // itself does not fall back to the index page.
  for (const char *missing : {"/Index.html", "index.html", "/index.htm", "/index.html ", "/index.htmll", "", "/"}) {
    EXPECT_FALSE(ctx().assets->get(missing)) << missing;
  }
}

// The expected set is computed afresh from the embedded scripts, so a script changed without its
// hash shows up. It covers every .js asset, whether or not the index page names it directly.
TEST(ContextTest, ScriptHashesAreExactlyTheScriptsHashes) {
  std::set<std::string> expected;
  for (const auto &key : ctx().assets->keys()) {
    // The length test must come first: on a shorter key size() - 3 would wrap round and substr
    // would throw.
    if (key.size() > 3 && key.substr(key.size() - 3) == ".js") expected.insert(gen::script_hash(*ctx().assets->get(key)));
  }
  auto hashes = ctx().assets->script_hashes("/index.html");
  EXPECT_EQ(std::set<std::string>(hashes.begin(), hashes.end()), expected);
  // The set above hides repeats; equal sizes rule out a hash listed twice.
  EXPECT_EQ(hashes.size(), expected.size());
  for (const auto &h : hashes) {
    // 32 hash bytes make 44 base64 characters; with the 7 of "sha256-" and the two quotes that is
    // 53.
    EXPECT_EQ(h.size(), 53u);
    EXPECT_EQ(h.rfind("'sha256-", 0), 0u);
  }
}

TEST(ContextTest, ContentTypesByExtension) {
  const std::pair<const char *, const char *> cases[] = {
      {"/index.html", "text/html"},   {"/assets/a-1.js", "text/javascript"}, {"/assets/a.css", "text/css"},
      {"/assets/p.svg", "image/svg+xml"}, {"/assets/f.woff2", "font/woff2"},  {"/assets/f.woff", "font/woff"},
      {"/assets/f.ttf", "font/ttf"},   {"/favicon.ico", "image/x-icon"},     {"/assets/x", "application/octet-stream"},
      {"/assets.d/x", "application/octet-stream"},
  };
  // The extension is looked for in the last path segment only: in "/assets.d/x" the dot belongs to
  // the folder, so the type is the general one.
  for (const auto &[key, type] : cases) EXPECT_EQ(content_type_for(key), type) << key;
}

TEST(ContextTest, GrantTable) {
  const GrantTable &g = ctx().grants;
  // The exact total is pinned, so a grant added or removed anywhere has to be reflected here, even
  // if no list below names it.
  EXPECT_EQ(g.size(), 130u);
  auto keys = g.keys();
  // keys() promises sorted order, which this test keeps as part of its contract.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (const char *allowed : {"plugin:fs|read_file", "plugin:fs|read_dir", "plugin:fs|read_tree", "plugin:fs|read_files",
                              "plugin:event|listen", "plugin:store|load",
                              "plugin:opener|open_url", "plugin:dialog|open", "plugin:dialog|open_import_folder", "plugin:window|start_dragging",
                              "plugin:window|is_maximized", "plugin:process|restart", "plugin:updater|check",
                              "plugin:resources|close", "plugin:deep-link|get_current"}) {
    // A granted command still needs the "main" label and a true third argument. The two checks
    // after this one change one of them at a time, so neither can stand in for the other.
    EXPECT_TRUE(g.allows(allowed, "main", true)) << allowed;
    EXPECT_FALSE(g.allows(allowed, "print-1765700000", true)) << allowed;
    EXPECT_FALSE(g.allows(allowed, "main", false)) << allowed;
  }
  // Besides commands that were not granted, the list holds a granted one in capitals and one with
  // a trailing space: names are compared exactly.
  for (const char *refused : {"plugin:fs|write_file", "plugin:fs|write_text_file", "plugin:dialog|save", "plugin:process|exit",
                              "plugin:global-shortcut|register", "plugin:autostart|enable", "plugin:window-state|save_window_state",
                              "plugin:fs|READ_FILE", "plugin:fs|read_file "}) {
    EXPECT_FALSE(g.allows(refused, "main", true)) << refused;
  }
  // The scheme decides: mail, phone and web addresses may be opened. File paths, scripts and the
  // app's own scheme may not.
  for (const char *url : {"mailto:a@b.ru", "tel:+7000", "http://x.ru", "https://x.ru/a?b"}) EXPECT_TRUE(g.opener_url_allowed(url)) << url;
  for (const char *url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "pernoka://x", "smb://x"}) {
    EXPECT_FALSE(g.opener_url_allowed(url)) << url;
  }
}

// A pattern has to cover the whole text, so "main" does not match "main2". A star runs across
// slashes, and several may be used: in "axxbyyc" the first takes "xx" and the second "yy".
TEST(ContextTest, GlobMatching) {
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "main2"));
  EXPECT_TRUE(glob_match("https://*", "https://a/b"));
  EXPECT_FALSE(glob_match("https://*", "http://a"));
  EXPECT_TRUE(glob_match("a*b*c", "axxbyyc"));
  EXPECT_TRUE(glob_match("a?c", "abc"));
}

TEST(BridgeTrustTest, OnlyTheMainViewOnTheAppPageWithTheAppOrigin) {
  struct Case {
    bool main;
    const char *uri, *origin;
    bool trusted;
  };
  const Case cases[] = {
      {true, "app://localhost/index.html", "app://localhost", true},
      {false, "app://localhost/index.html", "app://localhost", false},    // a print view, another view
      {true, "app://localhost/index.html", "null", false},                // an opaque origin
      {true, "app://localhost/index.html", "", false},                    // no Origin header
      {true, "app://localhost/index.html", "https://evil.example", false},
      {true, "app://localhost.evil/index.html", "app://localhost", false},
      {true, "https://evil.example/", "app://localhost", false},         // the view left the app
      {true, "app://localhost", "app://localhost", false},
      {true, "", "app://localhost", false},
  };
  for (const Case &c : cases) EXPECT_EQ(bridge_caller_trusted(c.main, c.uri, c.origin), c.trusted) << c.uri << " " << c.origin;
}

TEST(GeneratorTest, ResolvesGrantsAndTheOpenerScope) {
  // A small permission table: "a:default" names x twice, and "o:urls" carries no command, only a
  // scope of addresses.
  Json permissions = Json::parse(R"({
    "a:default": {"facility": "a", "commands": ["x", "y", "x"]},
    "b:allow-z": {"facility": "b", "commands": ["z"]},
    "o:urls": {"facility": "opener", "commands": [], "scope": {"allow": [{"url": "https://*"}]}}
  })");
  auto grants = gen::resolve_grants(Json::parse(R"({"permissions": ["a:default", "b:allow-z", "o:urls"]})"), permissions);
  // The value counts how often a command was granted: x appears twice and gets 2. "o:urls" adds no
  // entry, as it has no commands.
  EXPECT_EQ(grants, (std::map<std::string, int>{{"plugin:a|x", 2}, {"plugin:a|y", 1}, {"plugin:b|z", 1}}));
  EXPECT_EQ(gen::opener_scope(Json::parse(R"({"permissions": ["o:urls"]})"), permissions), std::vector<std::string>{"https://*"});
  // An unknown permission name stops the generator instead of being skipped, so a misspelled grant
  // cannot vanish unnoticed.
  EXPECT_THROW(gen::resolve_grants(Json::parse(R"({"permissions": ["nope"]})"), permissions), std::runtime_error);
  // In each inner list the first text is the directive and the rest are its sources. Sources are
  // joined by spaces, directives by "; ".
  EXPECT_EQ(gen::csp_text(Json::parse(R"([["a", "'self'"], ["b", "x:", "y:"]])")), "a 'self'; b x: y:");
  // sha256 of the empty input, base64
  EXPECT_EQ(gen::script_hash({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

} // namespace
} // namespace pernoka
