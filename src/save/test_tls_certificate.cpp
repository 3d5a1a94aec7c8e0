// Linked into the test executable only: the certificate file named by PERNOKA_TEST_TLS_CERT is the
// one its web view accepts for a test's local https servers (127.0.0.1 and localhost).
#ifndef PERNOKA_TEST_BUILD
#error "the test certificate setting belongs to the test executable only"
#endif

#include <cstdlib>

#include "lib/update_test_settings.h"

namespace {

struct InstallCertificate {
  InstallCertificate() {
    const char *file = std::getenv("PERNOKA_TEST_TLS_CERT");
    if (file && *file) pernoka::install_test_tls_certificate(file);
  }
} install_certificate;

} // namespace
