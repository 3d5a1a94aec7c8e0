// The page's background colour for the window's own frame: only plain colours as CSS writes them.
#include <gtest/gtest.h>

#include "fakes.h"
#include "lib/command_table.h"
#include "lib/dispatcher.h"
#include "lib/window_background.h"
#include "vault_test_support.h"

namespace pernoka {
namespace {

// Each text is paired with the colour it must give, nullopt meaning that it is refused. A short
// form doubles its digits, so "#fff" gives 255 three times; "#151412" is 0x15, 0x14, 0x12, the
// same 21, 20, 18 as the rgb() form. Blanks around a colour are accepted, further text after it is
// not.
TEST(WindowBackground, ReadsOnlyPlainColours) {
  struct Case {
    const char *text;
    std::optional<Rgb> color;
  } cases[] = {
      {"#000008", Rgb{0, 0, 8}},
      {"#FAF9F5", Rgb{250, 249, 245}},
      {"#fff", Rgb{255, 255, 255}},
      {" #151412 ", Rgb{21, 20, 18}},
      {"rgb(21, 20, 18)", Rgb{21, 20, 18}},
      {"rgb(0,0,0)", Rgb{0, 0, 0}},
      {"rgb(256, 0, 0)", std::nullopt},
      {"rgba(0, 0, 0, 0.5)", std::nullopt},
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3) x", std::nullopt},
      {"#12345", std::nullopt},
      {"#gggggg", std::nullopt},
      {"red", std::nullopt},
      {"#000; } * { color: red", std::nullopt}, // never CSS of its own
      {"", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(parse_page_color(c.text), c.color) << c.text;
  // Each channel takes two digits, so 8 is written as "08".
  EXPECT_EQ(rgb_hex(Rgb{0, 0, 8}), "#000008");
}

// Keeps the colours in the order they arrive, so a test can also see that a call did not happen.
struct RecordingWindow : test::FakeWindow {
  void set_background(const std::string &color) override { painted.push_back(color); }
  std::vector<std::string> painted;
};

TEST(WindowBackground, TheCommandPaintsTheWindowOrRefusesTheText) {
  test::TempDir dir;
  test::FakeHost fake{dir.path};
  RecordingWindow window;
  Host host = fake.host;
  // Takes everything from the fake host except the window.
  Host with_window{host.main, host.pool, host.events, host.gate, host.vault, window, host.paths, host.exit};
  Dispatcher d{with_window};
  install_host_commands(d);
  EXPECT_TRUE(test::call(d, fake.main, test::json_request("window_background", {{"color", "rgb(0, 0, 8)"}})).ok());
  EXPECT_EQ(test::call(d, fake.main, test::json_request("window_background", {{"color", "url(x)"}})).error,
            "недопустимый цвет: url(x)");
  // A single entry: the refused text never reached the window, and the accepted one arrived in hex
  // form, not as it was sent.
  EXPECT_EQ(window.painted, std::vector<std::string>{"#000008"});
}

} // namespace
} // namespace pernoka
