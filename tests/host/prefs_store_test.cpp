// The preference store: absent vs null, the 300 ms autosave, atomic saves and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes.h"
#include "lib/event_hub.h"
#include "lib/json_store.h"
#include "lib/store_facility.h"

namespace pernoka {
namespace {

using test::FakeHost;
using test::FakeMainThread;
using test::TempDir;
namespace fs = std::filesystem;

// Reads in binary mode so that the comparison with damaged content is byte for byte.
std::string slurp(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(JsonStoreTest, AbsentAndNullDiffer) {
  TempDir dir;
  FakeMainThread main;
  JsonStore store(dir.path / "prefs.json", main);
  EXPECT_FALSE(store.get("locale").has_value());
  // The nullptr is stored as a JSON null, a value of its own: get() then returns a filled
  // optional, where an unknown key gives an empty one.
  store.set("locale", nullptr);
  ASSERT_TRUE(store.get("locale").has_value());
  EXPECT_TRUE(store.get("locale")->is_null());
  EXPECT_TRUE(store.has("locale"));
  EXPECT_TRUE(store.erase("locale"));
  EXPECT_FALSE(store.erase("locale"));
  EXPECT_FALSE(store.has("locale"));
}

TEST(JsonStoreTest, SavesThreeHundredMillisecondsAfterTheLastChange) {
  TempDir dir;
  FakeMainThread main;
  const fs::path file = dir.path / "prefs.json";
  JsonStore store(file, main);
  store.set("a", 1);
  // The first change would be saved at 300 ms. The second comes at 200 and moves that to 500, so
  // at 499 there is still no file and at 500 there is.
  main.advance(200);
  store.set("b", 2); // pushes the save back
  main.advance(299);
  EXPECT_FALSE(fs::exists(file));
  main.advance(1);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(Json::parse(slurp(file)), (Json{{"a", 1}, {"b", 2}}));
  // The timer of the first change must be gone too, not left to fire a second save.
  EXPECT_EQ(main.pending_timers(), 0u);
  // No stray temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir.path)) ++files;
  EXPECT_EQ(files, 1);
}

TEST(JsonStoreTest, SavedOnExitAndReadBack) {
  TempDir dir;
  const fs::path file = dir.path / "prefs.json";
  {
    // The clock never moves in this block, so the write can only come from the store's destructor.
    // The store is declared after the main thread and is thus destroyed first, while its timer's
    // owner still exists.
    FakeMainThread main;
    JsonStore store(file, main);
    store.set("desktop.globalHotkey", "Ctrl+Alt+N");
    store.set("nested", Json{{"x", Json::array({1, 2})}});
  } // destroyed before its timer fired
  FakeMainThread main;
  JsonStore again(file, main);
  EXPECT_EQ(again.get("desktop.globalHotkey"), Json("Ctrl+Alt+N"));
  EXPECT_EQ(again.get("nested"), (Json{{"x", Json::array({1, 2})}}));
  EXPECT_EQ(again.size(), 2u);
}

TEST(JsonStoreTest, ADamagedFileIsMovedAsideAndReadAsEmpty) {
  // The texts are a cut-off object, an array, a string and bytes that are not UTF-8. The middle
  // two are valid JSON, but a store needs an object at the top.
  for (const char *damaged : {"{\"locale\": \"ru\"", "[1, 2]", "\"text\"", "\xff\xfe"}) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.json";
    std::ofstream(file) << damaged;
    FakeMainThread main;
    JsonStore store(file, main);
    EXPECT_EQ(store.size(), 0u) << damaged;
    ASSERT_TRUE(store.damaged_copy()) << damaged;
    // The copy must hold the damaged bytes unchanged, so nothing the user had is lost by starting
    // empty.
    EXPECT_EQ(slurp(*store.damaged_copy()), damaged);
    EXPECT_FALSE(fs::exists(file));
    store.set("locale", "en");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(Json::parse(slurp(file)), (Json{{"locale", "en"}}));
  }
}

TEST(JsonStoreTest, AFailedSaveKeepsTheChangesForTheNextTry) {
  TempDir dir;
  FakeMainThread main;
  fs::create_directories(dir.path / "ro");
  JsonStore store(dir.path / "ro" / "prefs.json", main);
  store.set("a", 1);
  // Without write permission on the folder no new file can be made in it, so the save fails.
  fs::permissions(dir.path / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_THROW(store.save(), std::runtime_error);
  }
  fs::permissions(dir.path / "ro", fs::perms::owner_all);
  // Nothing was set since the failed save, so this writes the value only if the store still counts
  // it as unsaved.
  store.save();
  EXPECT_EQ(Json::parse(slurp(dir.path / "ro" / "prefs.json")), (Json{{"a", 1}}));
}

TEST(StoreFacilityTest, LoadsPlainNamesOnceAndAnnouncesChanges) {
  TempDir dir;
  FakeHost fake(dir.path);
  StoreRegistry stores(fake.host);
  auto rid = stores.load("prefs.json");
  // A second load returns the same id, so both callers work on one store and cannot overwrite each
  // other's file.
  EXPECT_EQ(stores.load("prefs.json"), rid);
  // A name must be a single plain file name; these are empty, name a folder or contain a path.
  for (const char *bad : {"", ".", "..", "../prefs.json", "a/b.json", "/etc/passwd"}) {
    EXPECT_THROW(stores.load(bad), std::runtime_error) << bad;
  }
  stores.find(rid)->set("locale", "en");
  fake.main.drain();
  ASSERT_EQ(fake.page.seen.size(), 1u);
  EXPECT_EQ(fake.page.seen[0].first, "store://change");
  EXPECT_EQ(fake.page.seen[0].second,
            (Json{{"path", "prefs.json"}, {"key", "locale"}, {"value", "en"}, {"exists", true}}));
  // The clock has not moved since the change, so the file exists only because flush_all() does not
  // wait for the autosave.
  stores.flush_all();
  EXPECT_TRUE(fs::exists(fake.host.paths.data / "prefs.json"));
}

TEST(EventHubTest, HeldEventsWaitForTheirFirstListener) {
  TempDir dir;
  FakeHost fake(dir.path);
  fake.events.emit_when_listened(kEventOpenFile, Json::array({"/tmp/a.md"}));
  // A plain emit needs no listener. It reaches the page first although it was sent second, because
  // the file event is held back.
  fake.events.emit(kEventQuickNote, nullptr);
  fake.main.drain();
  ASSERT_EQ(fake.page.seen.size(), 1u);
  EXPECT_EQ(fake.page.seen[0].first, kEventQuickNote);
  fake.events.listen(kEventOpenFile);
  fake.main.drain();
  ASSERT_EQ(fake.page.seen.size(), 2u);
  EXPECT_EQ(fake.page.seen[1], std::make_pair(std::string(kEventOpenFile), Json::array({"/tmp/a.md"})));
  // Once listened, events go straight through; a new page document listens to nothing.
  fake.events.emit_when_listened(kEventOpenFile, Json::array({"/tmp/b.md"}));
  fake.main.drain();
  EXPECT_EQ(fake.page.seen.size(), 3u);
  fake.events.reset();
  EXPECT_FALSE(fake.events.listened(kEventOpenFile));
}

} // namespace
} // namespace pernoka
