// What the web view lets the page reach beyond its own origin: the CORS allow-list the page sets
// with cors_allow_origins, and (in the test executable only) the test certificate of local https
// servers.
#pragma once

#include <webkit2/webkit2.h>

namespace pernoka {

// Makes cors_allow_origins set this view's CORS allow-list.
void install_web_view_cors_allowlist(WebKitWebView *view);
// Accepts the test build's certificate for 127.0.0.1 and localhost; nothing in the released program.
void trust_test_certificate(WebKitWebContext *context);

} // namespace pernoka
