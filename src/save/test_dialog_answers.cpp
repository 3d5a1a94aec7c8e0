// Linked into the test executable only: answers the host's dialogs from the file named by
// PERNOKA_TEST_DIALOG_ANSWERS, a JSON object with one answer per dialog kind, read again each time
// a dialog opens, so a test can change it between steps. A kind the file does not name shows the
// real dialog. Each dialog asked is appended, one JSON line, to the same path with ".log" added.
#ifndef PERNOKA_TEST_BUILD
#error "the test dialog answers belong to the test executable only"
#endif

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "lib/update_test_settings.h"

namespace {

std::optional<pernoka::Json> answer_from_file(const std::string &file, const std::string &kind,
                                              const pernoka::Json &asked) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  pernoka::Json answers = pernoka::Json::parse(text.str(), nullptr, false);
  std::optional<pernoka::Json> answer;
  if (answers.is_object() && answers.contains(kind)) answer = answers[kind];
  std::ofstream log(file + ".log", std::ios::binary | std::ios::app);
  log << pernoka::Json{{"kind", kind}, {"asked", asked}, {"answered", answer.has_value()}}.dump() << "\n";
  return answer;
}

struct InstallAnswers {
  InstallAnswers() {
    const char *file = std::getenv("PERNOKA_TEST_DIALOG_ANSWERS");
    if (!file || !*file) return;
    pernoka::install_test_dialog_answerer([path = std::string(file)](const std::string &kind, const pernoka::Json &asked) {
      return answer_from_file(path, kind, asked);
    });
  }
} install_answers;

} // namespace
