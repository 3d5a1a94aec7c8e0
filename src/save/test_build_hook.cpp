// Linked into the test executable only: lets it read the settings of its test environment.
#ifndef PERNOKA_TEST_BUILD
#error "the test-build hook belongs to the test executable only"
#endif

#include "lib/update_test_settings.h"

namespace {

struct EnableTestSettings {
  EnableTestSettings() { pernoka::enable_test_build_settings(); }
} enable_test_settings;

} // namespace
