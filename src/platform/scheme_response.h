// Finishing a URI scheme request with bytes, a status and headers.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/request.h"

namespace pernoka {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Takes the bytes; sets Content-Type in the header list too (the page can't read it otherwise).
void finish_request(WebKitURISchemeRequest *request, int status, const std::string &content_type, Bytes body,
                    HeaderList headers = {});

// The whole request body (empty when there is none).
Bytes read_request_body(WebKitURISchemeRequest *request);

} // namespace pernoka
