// The updater's HTTPS client on libcurl: certificate and host checks on, HTTPS only (redirects
// included), bounded sizes and stalls.
#pragma once

#include <string>

#include "lib/update_http.h"

namespace pernoka {

class CurlHttpClient final : public HttpClient {
 public:
  // ca_file: certificates to trust instead of the system's (the test executable's local server).
  explicit CurlHttpClient(std::string user_agent, std::string ca_file = {})
      : user_agent_(std::move(user_agent)), ca_file_(std::move(ca_file)) {}
  std::variant<HttpResponse, std::string> get(const std::string &url, std::uint64_t max_bytes,
                                              const HttpProgress *progress) override;

 private:
  std::string user_agent_, ca_file_;
};

} // namespace pernoka
