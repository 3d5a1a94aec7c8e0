// The host's own files at start: damaged, of the wrong kind or oversized, each one ends in
// defaults (and a damaged file kept aside), never in a crash or a wait; saved window geometry made
// to fit the screens.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>

#include "fakes.h"
#include "lib/json_store.h"
#include "lib/start_file.h"
#include "lib/window_state.h"

namespace pernoka {
namespace {

using test::FakeMainThread;
using test::TempDir;
namespace fs = std::filesystem;

// The stream closes on return, so the bytes are in the file before the code under test opens it.
void put(const fs::path &p, const std::string &text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Searches by prefix, as the test does not fix what follows ".damaged-" in the name of a copy.
std::vector<fs::path> asides(const fs::path &dir, const std::string &name) {
  std::vector<fs::path> out;
  for (const auto &e : fs::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(name + ".damaged-", 0) == 0) out.push_back(e.path());
  }
  return out;
}

// The kinds of damage a start-up file can have; each makes the file at `file`.
struct Damage {
  const char *what;
  // limit is the size limit of the file under test. Only the oversized case uses it, so the same
  // list serves both kinds of file.
  std::function<void(const fs::path &file, std::uint64_t limit)> make;
  bool kept_aside; // the user's bytes are moved aside rather than left to the next save
};

// Only regular files are kept aside. A plain open of the FIFO would wait for a writer, and
// /dev/zero has no end, so a test that finishes also shows that neither was read like an ordinary
// file.
std::vector<Damage> damages() {
  return {
      {"not JSON", [](const fs::path &f, std::uint64_t) { put(f, "{\"main\": {\"width\""); }, true},
      {"JSON but no object", [](const fs::path &f, std::uint64_t) { put(f, "[1, 2, 3]"); }, true},
      {"a FIFO", [](const fs::path &f, std::uint64_t) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, false},
      {"a link to a device", [](const fs::path &f, std::uint64_t) { fs::create_symlink("/dev/zero", f); }, false},
      {"a folder", [](const fs::path &f, std::uint64_t) { fs::create_directory(f); }, false},
      {"larger than the limit",
       [](const fs::path &f, std::uint64_t limit) {
         // The file starts as valid JSON and is then one byte over the limit, so its size alone is
         // enough to refuse it.
         put(f, "{}");
         fs::resize_file(f, limit + 1); // sparse: costs no disk
       },
       true},
  };
}

TEST(StartupFilesTest, EveryDamagedWindowStateFileStartsWithDefaults) {
  for (const Damage &d : damages()) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    const fs::path file = dir.path / WindowStateFile::kFileName;
    d.make(file, kWindowStateFileLimit);
    WindowStateFile state(file);
    EXPECT_FALSE(state.restore("main").has_value());
    EXPECT_EQ(asides(dir.path, WindowStateFile::kFileName).size(), d.kept_aside ? 1u : 0u);
    // Saving afterwards works wherever a file can take the name's place.
    WindowState s;
    s.width = 900, s.height = 700;
    state.save("main", s, kStateSize);
    // A folder keeps its place and the state cannot be read back, so that case is left out. In the
    // others, the FIFO and the device link included, the saved state must be readable under the
    // same name.
    if (!fs::is_directory(file)) EXPECT_EQ(state.restore("main")->width, 900);
  }
}

TEST(StartupFilesTest, EveryDamagedStoreFileLoadsEmpty) {
  for (const Damage &d : damages()) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    d.make(file, kStoreFileLimit);
    FakeMainThread main;
    JsonStore store(file, main, 0);
    EXPECT_EQ(store.size(), 0u);
    // The store has to report a copy in just those cases where the folder holds one.
    EXPECT_EQ(store.damaged_copy().has_value(), d.kept_aside);
    EXPECT_EQ(asides(dir.path, "prefs.json").size(), d.kept_aside ? 1u : 0u);
  }
}

TEST(StartupFilesTest, EachWindowStateFieldStandsOnItsOwn) {
  struct Case {
    const char *json;
    bool has_size, has_position, maximized, fullscreen;
  };
  // Width and height count only as a pair, and so do x and y. The text "900" or 9e99 drops the
  // size and leaves the position, a null x does the reverse, and 99999999999 does not fit an int.
  // A flag of the wrong type, such as "yes" or 1, reads as false.
  const Case cases[] = {
      {R"({"width": 900, "height": 700, "x": 10, "y": 20, "maximized": true, "fullscreen": false})", true, true, true, false},
      {R"({"width": 900, "height": 700, "x": 10, "y": 20, "maximized": "yes"})", true, true, false, false},
      {R"({"width": 900, "height": 700, "x": null, "y": 20, "maximized": true})", true, false, true, false},
      {R"({"width": "900", "height": 700, "x": 10, "y": 20, "fullscreen": 1})", false, true, false, false},
      {R"({"width": 9e99, "height": 700, "x": 10, "y": 20})", false, true, false, false},
      {R"({"width": 900, "height": 700, "x": 99999999999, "y": 20})", true, false, false, false},
      {R"({"width": -5, "height": 700, "maximized": null, "fullscreen": true})", false, false, false, true},
      {R"({"width": 900.5, "height": 700, "x": [], "y": {}})", false, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.json);
    TempDir dir;
    const fs::path file = dir.path / WindowStateFile::kFileName;
    put(file, std::string(R"({"main": )") + c.json + "}");
    auto s = WindowStateFile(file).restore("main");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->has_size, c.has_size);
    EXPECT_EQ(s->has_position, c.has_position);
    EXPECT_EQ(s->maximized, c.maximized);
    EXPECT_EQ(s->fullscreen, c.fullscreen);
    if (c.has_size) EXPECT_EQ(s->width, 900);
    EXPECT_TRUE(asides(dir.path, WindowStateFile::kFileName).empty()) << "a readable file stays";
  }
  // A window entry of the wrong type is no window state, and the file stays.
  TempDir dir;
  put(dir.path / WindowStateFile::kFileName, R"({"main": 5})");
  EXPECT_FALSE(WindowStateFile(dir.path / WindowStateFile::kFileName).restore("main").has_value());
}

TEST(StartupFilesTest, ReadStartFileAnswersEachKind) {
  TempDir dir;
  const fs::path fifo = dir.path / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No writer opens this pipe, so an open that blocks would hang the test here.
  StartFile read = read_start_file(fifo, 1024);
  EXPECT_EQ(read.status, StartFileStatus::NotRegular);
  EXPECT_EQ(read_start_file(dir.path / "none", 1024).status, StartFileStatus::Missing);
  put(dir.path / "ok", "{}");
  // The limit is inclusive: the two bytes are read with a limit of 2 and are too large for a limit
  // of 1.
  read = read_start_file(dir.path / "ok", 2);
  EXPECT_EQ(read.status, StartFileStatus::Read);
  EXPECT_EQ(read.bytes, "{}");
  EXPECT_EQ(read_start_file(dir.path / "ok", 1).status, StartFileStatus::TooLarge);
}

// Sets both has_ flags, so the fit treats size and position as really saved.
WindowState saved(int x, int y, int w, int h) {
  WindowState s;
  s.x = x, s.y = y, s.width = w, s.height = h;
  s.has_size = s.has_position = true;
  return s;
}

TEST(StartupFilesTest, SavedGeometryFitsTheWorkArea) {
  // Two monitors side by side; the left one is primary and loses 32 px to a top panel.
  const std::vector<WorkArea> monitors = {{0, 32, 1400, 868}, {1400, 0, 1920, 1080}};
  struct Case {
    const char *what;
    WindowState in;
    // When false, x and y are not compared and the zeros in the table are only fillers; the size
    // is checked either way.
    bool placed;
    int x, y, w, h;
  };
  // The left work area spans x 0 to 1400 and y 32 to 900. A 900 by 700 window at 800, 500 would
  // end at 1700, 1200, so it moves back to 1400 - 900 = 500 and 900 - 700 = 200. On the second
  // monitor a width of 3000 is cut to 1920, which fits only from x 1400. Near INT_MAX, x plus
  // width does not fit an int, so the sum needs a wider type.
  const Case cases[] = {
      {"fits as saved", saved(100, 100, 900, 700), true, 100, 100, 900, 700},
      {"huge size on the small screen", saved(10, 40, 100000, 20000), false, 0, 0, 1400, 868},
      {"huge size at the screen's corner", saved(0, 32, 2000, 1200), true, 0, 32, 1400, 868},
      {"stays on the second monitor", saved(1500, 50, 1000, 800), true, 1500, 50, 1000, 800},
      {"too wide for the second monitor", saved(1500, 50, 3000, 800), true, 1400, 50, 1920, 800},
      {"partly over the right edge", saved(800, 500, 900, 700), true, 500, 200, 900, 700},
      {"under the top panel", saved(100, 0, 900, 700), true, 100, 32, 900, 700},
      {"far off every screen", saved(-30000, 40000, 900, 700), false, 0, 0, 900, 700},
      {"at the end of the number range", saved(INT_MAX - 10, INT_MAX - 10, 900, 700), false, 0, 0, 900, 700},
      {"smaller than the minimum", saved(100, 100, 10, 10), true, 100, 100, 640, 480},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // 640 and 480 are the smallest width and height: the saved 10 by 10 window grows to them and
    // keeps its position.
    WindowState out = fit_to_work_area(c.in, monitors, 0, 640, 480);
    EXPECT_EQ(out.has_position, c.placed);
    if (c.placed) {
      EXPECT_EQ(out.x, c.x);
      EXPECT_EQ(out.y, c.y);
    }
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
  }
  // Without monitor information nothing is changed.
  WindowState odd = saved(5, 5, 100000, 100000);
  // The empty list is a case of its own: the width of 100000 comes back uncut, though it is wider
  // than both work areas above together.
  EXPECT_EQ(fit_to_work_area(odd, {}, 0, 640, 480).width, 100000);
}

} // namespace
} // namespace pernoka
