// Settings that only the test executable takes from its environment: a local update server with
// its own certificate and key, an install target of its own, shorter print limits. The released
// program never reads them.
#pragma once

#include <string>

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

} // namespace pernoka
