// Finishing a URI scheme request with bytes, a status and headers, and reading a request's body.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/request.h"

namespace pernoka {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Takes the bytes (they are the answer's one copy: the response reads them in place); sets
// Content-Type in the header list too (the page can't read it otherwise). The response's first
// 64 KiB of reads complete ahead of the main loop's default work, the rest as WebKit asks.
void finish_request(WebKitURISchemeRequest *request, int status, const std::string &content_type, Bytes body,
                    HeaderList headers = {});
void finish_request(WebKitURISchemeRequest *request, int status, const std::string &content_type, std::string body,
                    HeaderList headers = {});

// Reads the request's body without blocking the main thread and holds it once: the first 256 KiB
// at once (most bodies end there, and `done` then runs before this returns), the rest in 4 MiB
// chunks through the main loop, joined off the main thread; then `done` runs on the main thread
// with the body, or with an error text. The request is held until then.
void read_request_body_async(WebKitURISchemeRequest *request, std::function<void(Bytes body, std::string error)> done);

} // namespace pernoka
