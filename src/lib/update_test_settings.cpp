/*
 * Holds what a test run puts in place of the real surroundings: settings from the environment, a
 * dialog answerer and a certificate path. Each stays empty until its enabling or installing
 * function is called, and the readers then answer null, nothing or an empty text. No lock guards
 * them, so installing must be over before other threads read.
 */
#include "update_test_settings.h"

#include <cstdlib>
#include <memory>

namespace pernoka {
namespace {

std::unique_ptr<TestBuildSettings> g_settings;
// Set once before start-up (from another file's static initialiser, hence a function's own static),
// read afterwards.
TestDialogAnswerer &answerer() {
  static TestDialogAnswerer installed;
  return installed;
}

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

// The whole text must be a number: "250" gives 250, while "25ms" gives 0, the same as an unset
// variable.
unsigned env_ms(const char *name) {
  std::string v = env(name);
  char *end = nullptr;
  unsigned long n = std::strtoul(v.c_str(), &end, 10);
  return (v.empty() || *end) ? 0 : static_cast<unsigned>(n);
}

std::string &tls_certificate() {
  static std::string installed;
  return installed;
}

} // namespace

void enable_test_build_settings() {
  auto s = std::make_unique<TestBuildSettings>();
  s->update_endpoint = env("PERNOKA_TEST_UPDATE_ENDPOINT");
  s->update_pubkey = env("PERNOKA_TEST_UPDATE_PUBKEY");
  s->update_ca_file = env("PERNOKA_TEST_UPDATE_CA");
  s->install_target = env("PERNOKA_TEST_INSTALL_TARGET");
  s->print_load_ms = env_ms("PERNOKA_TEST_PRINT_LOAD_MS");
  s->print_ms = env_ms("PERNOKA_TEST_PRINT_MS");
  // A second call would free the earlier settings and leave pointers from test_build_settings
  // dangling.
  g_settings = std::move(s);
}

const TestBuildSettings *test_build_settings() { return g_settings.get(); }

void install_test_dialog_answerer(TestDialogAnswerer installed) { answerer() = std::move(installed); }

std::optional<Json> test_dialog_answer(const std::string &kind, const Json &asked) {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!answerer()) return std::nullopt;
  return answerer()(kind, asked);
}

void install_test_tls_certificate(std::string path) { tls_certificate() = std::move(path); }

std::string test_tls_certificate() { return tls_certificate(); }

} // namespace pernoka
