// What the updater needs of HTTP: a GET over HTTPS with certificate checks, a size limit, and the
// progress of the body as it arrives. The platform's client (libcurl) implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "request.h"

namespace pernoka {

struct HttpResponse {
  long status = 0;
  Bytes body;
};

struct HttpProgress {
  std::function<void(std::uint64_t total)> started; // total 0 when the server announces none
  std::function<void(std::uint64_t chunk)> received;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // The response, or the transport's error text. Refuses anything but https, also on redirects,
  // and bodies longer than max_bytes.
  virtual std::variant<HttpResponse, std::string> get(const std::string &url, std::uint64_t max_bytes,
                                                      const HttpProgress *progress) = 0;
};

} // namespace pernoka
