// The main view's page after its web process ended: loaded again a few times in a row, the count
// starting afresh once a page ran fine for a while, then the error dialog with the log's place.
#include <gtest/gtest.h>

#include "fakes.h"
#include "lib/event_hub.h"
#include "lib/log_place.h"
#include "lib/page_recovery.h"

namespace pernoka {
namespace {

using namespace std::chrono_literals;

struct FakeDialogs : Dialogs {
  void open(const OpenDialogOptions &, std::function<void(std::vector<std::string>)>) override {}
  void message(const MessageDialogOptions &options, std::function<void(std::optional<std::size_t>)> done) override {
    shown.push_back(options);
    answer = std::move(done);
  }
  std::vector<MessageDialogOptions> shown;
  std::function<void(std::optional<std::size_t>)> answer;
};

struct Recovery {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  FakeDialogs dialogs;
  std::vector<int> exits;
  Host host{fake.main, fake.pool, fake.events, fake.gate, fake.vault, fake.window, fake.host.paths,
            [this](int code) { exits.push_back(code); }};
  PageRecovery::Clock::time_point now{};
  int reloads = 0;
  std::vector<std::string> log;
  PageRecovery recovery{host, dialogs,
                        PageRecovery::Platform{[this] { ++reloads; }, [this](const std::string &l) { log.push_back(l); },
                                               [this] { return now; }},
                        "/home/u/.xsession-errors"};

  Recovery() { recovery.loaded(); }
  // The page runs for `ran`, then its process ends; what the recovery asked for has happened after.
  void end_after(std::chrono::milliseconds ran, PageEnd why = PageEnd::Crashed) {
    now += ran;
    recovery.ended(why);
    fake.main.drain();
  }
};

TEST(PageRecovery, ReloadsAFewTimesInARowThenShowsTheDialog) {
  // Each row: how long each page ran before its process ended, the reloads made and whether the
  // dialog came up.
  struct Case {
    const char *name;
    std::vector<std::chrono::milliseconds> runs;
    int reloads;
    bool dialog;
  } cases[] = {
      {"one end", {5s}, 1, false},
      {"three quick ends", {1s, 1s, 1s}, 3, false},
      {"a fourth quick end gives up", {1s, 1s, 1s, 1s}, 3, true},
      {"a page that crashes at once, as in a boot loop", {0ms, 0ms, 0ms, 0ms}, 3, true},
      {"pages that ran fine in between never give up", {40s, 31s, 30s, 60s, 45s, 30s}, 6, false},
      {"a steady page starts the count afresh", {1s, 1s, 1s, 30s, 1s, 1s}, 6, false},
      {"and gives up after three quick ones again", {1s, 1s, 1s, 30s, 1s, 1s, 1s}, 6, true},
      {"just under the steady time still counts", {1s, 1s, 1s, 29'999ms}, 3, true},
  };
  for (const auto &c : cases) {
    Recovery r;
    for (auto ran : c.runs) r.end_after(ran);
    EXPECT_EQ(r.reloads, c.reloads) << c.name;
    EXPECT_EQ(r.dialogs.shown.size(), c.dialog ? 1u : 0u) << c.name;
    EXPECT_EQ(r.recovery.given_up(), c.dialog) << c.name;
    EXPECT_EQ(r.log.size(), c.runs.size()) << c.name; // one line per end
  }
}

TEST(PageRecovery, LogsEachEndWithItsReasonAndWhatFollows) {
  Recovery r;
  r.end_after(2s);
  r.end_after(1s, PageEnd::OutOfMemory);
  r.end_after(1s);
  r.end_after(1s);
  r.end_after(1s, PageEnd::ByHost);
  EXPECT_EQ(r.log, (std::vector<std::string>{
                       "pernoka: процесс страницы главного окна завершился сбоем; страница загружается снова (1 из 3)",
                       "pernoka: процесс страницы главного окна превысил предел памяти; страница загружается снова (2 из 3)",
                       "pernoka: процесс страницы главного окна завершился сбоем; страница загружается снова (3 из 3)",
                       "pernoka: процесс страницы главного окна завершился сбоем; после 3 загрузок подряд страница "
                       "больше не загружается",
                       "pernoka: процесс страницы главного окна остановлен программой",
                   }));
  EXPECT_EQ(r.reloads, 3);
  EXPECT_EQ(r.dialogs.shown.size(), 1u);
}

TEST(PageRecovery, AnEndTheHostAskedForIsNotRecovered) {
  Recovery r;
  r.end_after(1s, PageEnd::ByHost);
  EXPECT_EQ(r.reloads, 0);
  EXPECT_TRUE(r.dialogs.shown.empty());
  EXPECT_EQ(r.recovery.in_a_row(), 0u);
}

TEST(PageRecovery, TheDialogNamesTheLogAndItsButtonsReloadOrQuit) {
  Recovery r;
  for (int i = 0; i < 4; ++i) r.end_after(1s);
  ASSERT_EQ(r.dialogs.shown.size(), 1u);
  const MessageDialogOptions &shown = r.dialogs.shown[0];
  EXPECT_EQ(shown.kind, MessageKind::Error);
  EXPECT_EQ(shown.title, std::optional<std::string>("ПЕРНОКА"));
  EXPECT_NE(shown.message.find("Журнал программы: /home/u/.xsession-errors."), std::string::npos) << shown.message;
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{kPageLostRetry, kPageLostQuit}));

  // "Загрузить снова": loaded once more, as at the start, with three reloads to come.
  r.dialogs.answer(0);
  r.fake.main.drain();
  EXPECT_EQ(r.reloads, 4);
  EXPECT_FALSE(r.recovery.given_up());
  for (int i = 0; i < 3; ++i) r.end_after(1s);
  EXPECT_EQ(r.reloads, 7);
  EXPECT_EQ(r.dialogs.shown.size(), 1u);
  r.end_after(1s);
  EXPECT_EQ(r.reloads, 7);
  ASSERT_EQ(r.dialogs.shown.size(), 2u);

  // "Выйти" ends the program as the tray's quit does.
  r.dialogs.answer(1);
  r.fake.main.drain();
  EXPECT_EQ(r.exits, std::vector<int>{0});
  EXPECT_EQ(r.reloads, 7);
}

TEST(PageRecovery, TheDialogClosedWithoutAChoiceLoadsThePageAgain) {
  // Escape or the dialog's close button answer no button: the window must not stay blank.
  Recovery r;
  for (int i = 0; i < 4; ++i) r.end_after(1s);
  ASSERT_EQ(r.dialogs.shown.size(), 1u);
  ASSERT_TRUE(r.recovery.given_up());
  r.dialogs.answer(std::nullopt);
  r.fake.main.drain();
  EXPECT_EQ(r.reloads, 4);
  EXPECT_FALSE(r.recovery.given_up());
  EXPECT_EQ(r.recovery.in_a_row(), 0u);
  EXPECT_TRUE(r.exits.empty());
  EXPECT_EQ(r.log.back(), "pernoka: страница главного окна загружается снова по просьбе пользователя");
  // The reloaded page has its three reloads again before the next dialog.
  for (int i = 0; i < 3; ++i) r.end_after(1s);
  EXPECT_EQ(r.reloads, 7);
  EXPECT_EQ(r.dialogs.shown.size(), 1u);
}

TEST(PageRecovery, LeavesTheWindowAndItsGateAlone) {
  Recovery r;
  r.fake.gate.claim_reveal(); // the window was revealed before the page ended
  for (int i = 0; i < 4; ++i) r.end_after(1s);
  EXPECT_TRUE(r.fake.window.calls().empty());
  EXPECT_TRUE(r.fake.gate.shown());
  EXPECT_FALSE(r.fake.gate.claim_reveal()); // the reloaded page's shell_ready shows nothing again
}

TEST(PageRecovery, EventsForTheEndedPageWaitForTheReloadedOne) {
  Recovery r;
  r.fake.events.listen(kEventOpenFile);
  r.end_after(1s);
  // A file handed over while the page is reloading is offered once the new page listens.
  r.fake.events.emit_when_listened(kEventOpenFile, Json::array({"/home/u/a.md"}));
  r.fake.main.drain();
  EXPECT_TRUE(r.fake.page.seen.empty());
  r.fake.events.listen(kEventOpenFile);
  r.fake.main.drain();
  ASSERT_EQ(r.fake.page.seen.size(), 1u);
  EXPECT_EQ(r.fake.page.seen[0].first, kEventOpenFile);
}

TEST(LogPlace, TellsWhereTheErrorStreamGoes) {
  struct Case {
    const char *target;
    bool journal;
    const char *place;
  } cases[] = {
      {"/home/u/.xsession-errors", false, "/home/u/.xsession-errors"},
      {"socket:[4711]", true, "системный журнал (journalctl --user)"},
      {"socket:[4711]", false, "стандартный поток ошибок"},
      {"pipe:[99]", false, "стандартный поток ошибок"},
      {"/dev/pts/3", false, "терминал, из которого запущена программа"},
      {"/dev/tty2", false, "терминал, из которого запущена программа"},
      {"/dev/null", false, "никуда (стандартный поток ошибок направлен в /dev/null)"},
      {"", false, "стандартный поток ошибок"},
  };
  for (const auto &c : cases) EXPECT_EQ(describe_log_place(c.target, c.journal), c.place) << c.target;
}

} // namespace
} // namespace pernoka
