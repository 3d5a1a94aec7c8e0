// What the host's file and folder dialogs show and take: the page's title and buttons (the app's
// own texts without them), and the folder a path typed into the location field names.
#include <gtest/gtest.h>

#include "lib/dialogs.h"

namespace pernoka {
namespace {

// Each text falls back on its own: a title alone keeps the app's buttons. The default title
// follows the two flags, for a folder, one file or several files.
TEST(OpenDialogTexts, ThePagesTextsElseTheAppsOwn) {
  struct Case {
    const char *name;
    // Filled by position: the title, whether a folder is picked, whether several may be picked, a
    // value left unset here, then the accept and cancel labels.
    OpenDialogOptions options;
    OpenDialogTexts texts;
  } cases[] = {
      {"the page's title and buttons", {"Where to keep your notes", true, false, std::nullopt, "Open", "Cancel"},
       {"Where to keep your notes", "Open", "Cancel"}},
      {"a folder without texts", {std::nullopt, true, false, std::nullopt, std::nullopt, std::nullopt}, {"Выбор папки", "Открыть", "Отмена"}},
      {"a file", {std::nullopt, false, false, std::nullopt, std::nullopt, std::nullopt}, {"Выбор файла", "Открыть", "Отмена"}},
      {"files", {std::nullopt, false, true, std::nullopt, std::nullopt, std::nullopt}, {"Выбор файлов", "Открыть", "Отмена"}},
      {"empty texts count as none", {"", true, false, std::nullopt, "", ""}, {"Выбор папки", "Открыть", "Отмена"}},
      {"a title alone", {"Папка копии", true, false, std::nullopt, std::nullopt, std::nullopt}, {"Папка копии", "Открыть", "Отмена"}},
  };
  for (const auto &c : cases) {
    OpenDialogTexts t = open_dialog_texts(c.options);
    // Comparing the three texts as one list prints them all together on a mismatch.
    EXPECT_EQ((std::vector<std::string>{t.title, t.accept, t.cancel}), (std::vector<std::string>{c.texts.title, c.texts.accept, c.texts.cancel}))
        << c.name;
  }
}

TEST(OpenDialogTexts, TheRequestsLabelsAreRead) {
  Request r;
  r.command = "plugin:dialog|open";
  r.args = {{"directory", true}, {"title", "Где хранить заметки"}, {"acceptLabel", "Выбрать"}, {"cancelLabel", "Не надо"}};
  OpenDialogOptions o = open_dialog_options(r);
  EXPECT_EQ(o.accept_label, std::optional<std::string>("Выбрать"));
  EXPECT_EQ(o.cancel_label, std::optional<std::string>("Не надо"));
  // The arguments are replaced as a whole, so the earlier labels are gone. An absent label must
  // read as unset, not as an empty text.
  r.args = {{"directory", true}};
  o = open_dialog_options(r);
  EXPECT_FALSE(o.accept_label);
  EXPECT_FALSE(o.cancel_label);
}

TEST(TypedLocation, NamesTheFolderTheTextLeadsTo) {
  struct Case {
    const char *text;
    // The folder the dialog shows at the moment, the base for a relative text; empty when there is
    // none.
    const char *shown;
    // Unset when the text leads to no folder, which is different from leading to "/".
    std::optional<std::string> folder;
  } cases[] = {
      {"/home/u/Заметки", "/tmp", "/home/u/Заметки"},
      {"/home/u/Заметки/", "", "/home/u/Заметки"},     // as the field's completion leaves it
      {"/home/u/./a/../Заметки//", "", "/home/u/Заметки"},
      {"/", "", "/"},
      {"~", "/tmp", "/home/u"},
      {"~/Заметки", "/tmp", "/home/u/Заметки"},
      {"Заметки", "/home/u", "/home/u/Заметки"},        // below the folder shown
      {"../Другое", "/home/u/Заметки", "/home/u/Другое"},
      {"Заметки", "", std::nullopt},                   // no folder shown (the recent files)
      {"", "/home/u", std::nullopt},
      {"~other/x", "", std::nullopt},
  };
  // The home folder is fixed as the third argument, so the result does not depend on who runs the
  // test. Results come out normalised: "/home/u/./a/../Заметки//" loses its dot steps and trailing
  // slashes, while "/" keeps its own. A relative text is joined to the shown folder first, so
  // "../Другое" in /home/u/Заметки gives /home/u/Другое.
  for (const auto &c : cases) EXPECT_EQ(typed_location(c.text, c.shown, "/home/u"), c.folder) << c.text << " in " << c.shown;
}

} // namespace
} // namespace pernoka
