/*
 * Fetches one URL into memory with a fresh curl handle for each call and blocks until the transfer
 * ends. Transfer is the state shared between get and the write callback, which reports progress,
 * gathers the body and stops an answer that grows too big. The result is either a response or an
 * error text.
 */
#include "updater_curl.h"

#include <curl/curl.h>

namespace pernoka {
namespace {

struct Transfer {
  Bytes body;
  std::uint64_t max_bytes = 0;
  bool too_large = false;
  bool started = false;
  CURL *curl = nullptr;
  const HttpProgress *progress = nullptr;
};

void announce_start(Transfer &t) {
  if (t.started) return;
  t.started = true;
  if (!t.progress || !t.progress->started) return;
  // -1 stands for an unknown length, which started is told as 0. By the first data block the
  // headers are in, so the length can be read.
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.progress->started(length > 0 ? static_cast<std::uint64_t>(length) : 0);
}

size_t on_data(char *data, size_t size, size_t count, void *user) {
  auto &t = *static_cast<Transfer *>(user);
  const size_t n = size * count;
  announce_start(t);
  // Tested before the copy: with max_bytes 100 and 90 held, 10 more fit and 11 do not.
  if (t.body.size() + n > t.max_bytes) {
    t.too_large = true;
    return 0; // stops the transfer
  }
  t.body.insert(t.body.end(), data, data + n);
  if (t.progress && t.progress->received) t.progress->received(n);
  return n;
}

} // namespace

std::variant<HttpResponse, std::string> CurlHttpClient::get(const std::string &url, std::uint64_t max_bytes,
                                                            const HttpProgress *progress) {
  // Runs once, on the first call; a failure is remembered for later calls.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return std::string("libcurl не запустился");
  CURL *curl = curl_easy_init();
  if (!curl) return std::string("libcurl не запустился");
  Transfer t;
  t.max_bytes = max_bytes;
  t.curl = curl;
  t.progress = progress;
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca_file_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent_.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer that stays below 1 KiB/s for a minute has stalled.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Comes before the code test, since curl reports the stopped transfer as a write error.
  if (t.too_large) return std::string("ответ больше допустимого");
  if (code != CURLE_OK) return std::string(error[0] ? error : curl_easy_strerror(code));
  // A 404 also arrives here as a response; the caller reads the status.
  return HttpResponse{status, std::move(t.body)};
}

} // namespace pernoka
