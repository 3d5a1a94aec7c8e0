/*
 * Checks how the labels of the `tray_init` command are read from JSON into TrayLabels. An object
 * keyed by field name and an array of five texts must give the same result, with unknown keys of
 * the object ignored. Labels of a wrong shape must be refused with an exact message. The refusal
 * test runs its cases through error_of, which turns the thrown ArgumentError into text to compare.
 */
#include <gtest/gtest.h>

#include "lib/args.h"
#include "lib/tray_labels.h"

namespace pernoka {
namespace {

// An empty result means the labels were accepted. It can't match an expected refusal, since each
// of those starts with the command prefix. Only ArgumentError is caught, so another exception type
// fails the calling test instead of passing as a message.
std::string error_of(const Json &labels) {
  try {
    parse_tray_labels(labels);
  } catch (const ArgumentError &e) {
    return e.what();
  }
  return "";
}

TEST(TrayLabels, ReadsTheObjectIgnoringOtherKeysAndTheFiveArray) {
  Json object = {{"quickNote", "Быстрая заметка"}, {"open", "Открыть ПЕРНОКА"},
                 {"autostart", "Запускать при входе в систему"}, {"quit", "Выйти"},
                 {"tooltip", "ПЕРНОКА"}, {"locale", "ru"}};
  TrayLabels a = parse_tray_labels(object);
  // The array carries no names, so position decides: quickNote, open, autostart, quit, tooltip.
  TrayLabels b = parse_tray_labels(Json::array({"Быстрая заметка", "Открыть ПЕРНОКА", "Запускать при входе в систему",
                                                "Выйти", "ПЕРНОКА"}));
  for (const TrayLabels &l : {a, b}) {
    EXPECT_EQ(l.quickNote, "Быстрая заметка");
    EXPECT_EQ(l.open, "Открыть ПЕРНОКА");
    EXPECT_EQ(l.autostart, "Запускать при входе в систему");
    EXPECT_EQ(l.quit, "Выйти");
    EXPECT_EQ(l.tooltip, "ПЕРНОКА");
  }
  EXPECT_EQ(parse_tray_labels(Json::array({"", "", "", "", ""})).tooltip, ""); // empty texts are fine
}

TEST(TrayLabels, RefusalsAreWordedByTheReader) {
  const std::string prefix = "invalid args `labels` for command `tray_init`: ";
  Json no_tooltip = {{"quickNote", "q"}, {"open", "o"}, {"autostart", "a"}, {"quit", "x"}};
  // Two fields are absent, but the message names only `open`, the earlier one in field order.
  Json no_open_no_quit = {{"quickNote", "q"}, {"autostart", "a"}, {"tooltip", "t"}};
  Json number = {{"quickNote", 5}, {"open", "o"}, {"autostart", "a"}, {"quit", "x"}, {"tooltip", "t"}};
  Json null_quit = {{"quickNote", "q"}, {"open", "o"}, {"autostart", "a"}, {"quit", nullptr}, {"tooltip", "t"}};
  struct Case {
    Json labels;
    std::string message;
  } cases[] = {
      {no_tooltip, "missing field `tooltip`"},
      {no_open_no_quit, "missing field `open`"},
      {number, "invalid type: integer `5`, expected a string"},
      {null_quit, "invalid type: null, expected a string"},
      {Json::array({"a", "b", "c", "d"}), "invalid length 4, expected struct TrayLabels with 5 elements"},
      {Json::array({"a", "b", "c", "d", "e", "f"}), "invalid length 6, expected fewer elements in array"},
      {Json::array({"a", "b", true, "d", "e"}), "invalid type: boolean `true`, expected a string"},
      {Json("labels"), "invalid type: string \"labels\", expected struct TrayLabels"},
      {Json(nullptr), "invalid type: null, expected struct TrayLabels"},
  };
  for (const Case &c : cases) EXPECT_EQ(error_of(c.labels), prefix + c.message) << c.labels.dump();
}

} // namespace
} // namespace pernoka
