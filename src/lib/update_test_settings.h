// Settings that only the test executable takes from its environment: a local update server with
// its own certificate and key, an install target of its own, shorter print limits. The released
// program never reads them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "request.h"

namespace pernoka {

struct TestBuildSettings {
  std::string update_endpoint; // PERNOKA_TEST_UPDATE_ENDPOINT
  std::string update_pubkey;   // PERNOKA_TEST_UPDATE_PUBKEY
  std::string update_ca_file;  // PERNOKA_TEST_UPDATE_CA
  std::string install_target;  // PERNOKA_TEST_INSTALL_TARGET
  unsigned print_load_ms = 0;  // PERNOKA_TEST_PRINT_LOAD_MS
  unsigned print_ms = 0;       // PERNOKA_TEST_PRINT_MS
};

// Called once before start-up by the test executable's own hook.
void enable_test_build_settings();
// The environment's settings in the test executable; null in the released program.
const TestBuildSettings *test_build_settings();

// Answers that a test sets for the host's dialogs, given in place of the user's. Only the test
// executable installs an answerer (its own hook, linked into it alone); in the released program
// every dialog is the user's. Kinds and answers:
//   "folder" (the folder picker), "open" (the file picker): null (cancelled), a path, or a list;
//   "save": null (cancelled) or the chosen path;
//   "message": null (closed without a button) or the pressed button's label;
//   "hello": true (confirmed) or false;
//   "context-menu": the main view's own context menu, asked with the items it shows; only recorded,
//   never answered (the menu, if any, is shown).
// `asked` describes the dialog (title, message, buttons, suggested name) for the test to check.
using TestDialogAnswerer = std::function<std::optional<Json>(const std::string &kind, const Json &asked)>;
void install_test_dialog_answerer(TestDialogAnswerer answerer);
// The test's answer for a dialog about to be shown; nothing when the test set none (then the real
// dialog is shown), and always nothing in the released program.
std::optional<Json> test_dialog_answer(const std::string &kind, const Json &asked);

// The certificate (a PEM file) that the test executable's web view accepts for 127.0.0.1 and
// localhost, so a test's local https server is reached without trusting anything else. Named by
// PERNOKA_TEST_TLS_CERT and installed by the test executable's own hook (linked into it alone); empty
// in the released program, whose web view trusts the system's authorities only.
void install_test_tls_certificate(std::string path);
std::string test_tls_certificate();

} // namespace pernoka
