/*
 * Answers asset requests with an open file plus the offset and length to send, or with a bare
 * status. open_asset decodes the path, checks it against the grants, opens it, checks the opened
 * file's real place again, and only then lets choose_range pick the bytes. The reply carries the
 * descriptor, and read_span reads a stretch of bytes from a descriptor like it.
 */
#include "asset_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/app_context.h"
#include "checked_folder.h"
#include "lib/path_header.h"

namespace pernoka {
namespace {

// Accepts decimal digits only: from_chars takes no leading space or plus sign, the end check turns
// away "12a", and a value beyond 64 bits comes back as an error rather than wrapped.
std::optional<std::uint64_t> number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

AssetReply status_only(int status, const char *reason) {
  AssetReply r;
  r.status = status;
  r.reason = reason;
  r.content_type = "text/plain";
  return r;
}

} // namespace

// The result starts as the whole file, and each malformed header returns exactly that;
// Unsatisfiable is kept for well-formed ranges that select no byte.
RangeChoice choose_range(std::optional<std::string_view> header, std::uint64_t size) {
  RangeChoice whole;
  if (!header) return whole;
  std::string_view value = trim(*header);
  constexpr std::string_view unit = "bytes=";
  if (value.substr(0, unit.size()) != unit) return whole;
  value = trim(value.substr(unit.size()));
  if (value.find(',') != std::string_view::npos) return whole;
  auto dash = value.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view from = trim(value.substr(0, dash)), to = trim(value.substr(dash + 1));
  RangeChoice part{RangeKind::Part, {}};
  // Nothing before the dash means the last bytes of the file: "bytes=-500" of 2000 bytes gives
  // 1500 to 1999. A suffix longer than the file is cut to its size, so the subtraction cannot
  // wrap.
  if (from.empty()) {
    auto suffix = number(to);
    if (!suffix) return whole;
    if (*suffix == 0 || size == 0) return {RangeKind::Unsatisfiable, {}};
    part.range = {size - std::min(*suffix, size), size - 1};
  } else {
    auto first = number(from);
    if (!first) return whole;
    std::optional<std::uint64_t> last;
    if (!to.empty()) {
      last = number(to);
      if (!last || *last < *first) return whole;
    }
    // This also catches an empty file, where size - 1 on the next line would wrap around.
    if (*first >= size) return {RangeKind::Unsatisfiable, {}};
    part.range = {*first, std::min(last.value_or(size - 1), size - 1)};
  }
  // The cap counts from the first byte, for suffix ranges too: "bytes=0-" of a 20000000-byte file
  // ends at 8388607, and Content-Range tells the client where to continue.
  part.range.last = std::min(part.range.last, part.range.first + kMaxRangeBytes - 1);
  return part;
}

std::string asset_content_type(std::string_view path) {
  static const std::pair<const char *, const char *> types[] = {
      {".avif", "image/avif"}, {".heic", "image/heic"},  {".heif", "image/heif"},      {".bmp", "image/bmp"},
      {".pdf", "application/pdf"}, {".mp3", "audio/mpeg"}, {".m4a", "audio/mp4"},    {".aac", "audio/aac"},
      {".ogg", "audio/ogg"},   {".opus", "audio/ogg"},   {".wav", "audio/wav"},       {".mp4", "video/mp4"},
      {".mov", "video/quicktime"}, {".webm", "video/webm"}, {".csv", "text/csv"},
  };
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto dot = lower.rfind('.');
  auto slash = lower.rfind('/');
  // The dot must come after the last slash, or the folder in "/a.b/file" would lend the file an
  // extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string_view ext = std::string_view(lower).substr(dot);
    for (const auto &[e, t] : types)
      if (ext == e) return t;
  }
  return content_type_for(lower);
}

AssetReply open_asset(const VaultRoot &grants, std::string_view uri_path, std::optional<std::string_view> range) {
  auto decoded = decode_path_header(uri_path);
  if (!decoded) return status_only(404, "Not Found");
  std::string path = *decoded.value;
  // "/%2Fhome%2F…" decodes to "//home/…"; a plain "/home/…" stays as it is.
  if (path.rfind("//", 0) == 0) path.erase(0, 1);
  // A NUL byte is refused because open stops at it and would see a shorter path than the one the
  // grants were asked about.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return status_only(404, "Not Found");

  // The grant first, on the place the path really names, before anything is opened: a file
  // outside is refused the same whether it exists or not, so nothing outside can be probed.
  int err = 0;
  auto place = resolve_existing_prefix(path, &err);
  if (!place || !grants.grants(*place)) return status_only(403, "Forbidden");
  // O_NONBLOCK keeps the open of a named pipe from waiting for a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one; the regular-file test below then turns both away.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return errno == EACCES ? status_only(403, "Forbidden") : status_only(404, "Not Found");
  // And again on what was opened, in case a link was swapped in meanwhile.
  auto real = fd_real_path(fd.get(), &err);
  if (!real || !grants.grants(*real)) return status_only(403, "Forbidden");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return status_only(404, "Not Found");
  const auto size = static_cast<std::uint64_t>(st.st_size);

  AssetReply reply;
  // The type follows the real path, so for a link the target's extension decides, not the link's.
  reply.content_type = asset_content_type(real->string());
  reply.headers.emplace_back("Accept-Ranges", "bytes");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  RangeChoice choice = choose_range(range, size);
  if (choice.kind == RangeKind::Unsatisfiable) {
    AssetReply refused = status_only(416, "Range Not Satisfiable");
    refused.headers = reply.headers;
    refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return refused;
  }
  if (choice.kind == RangeKind::Part) {
    reply.status = 206;
    reply.reason = "Partial Content";
    reply.offset = choice.range.first;
    // Both ends are inclusive, hence the + 1: bytes 100 to 199 make a length of 100.
    reply.length = choice.range.last - choice.range.first + 1;
    reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(choice.range.first) + "-" +
                                                    std::to_string(choice.range.last) + "/" + std::to_string(size));
  } else {
    reply.length = size;
  }
  // The body is to be read from the very descriptor that was checked; opening the path again could
  // reach another file.
  reply.file = std::move(fd);
  return reply;
}

// pread leaves the descriptor's own position alone and may return less than asked, so the loop
// goes on from what it already has.
std::optional<Bytes> read_span(int fd, std::uint64_t offset, std::uint64_t length, int *err) {
  Bytes out(static_cast<std::size_t>(length));
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (err) *err = errno;
      return std::nullopt;
    }
    // End of file before the full length, for example when the file shrank after its size was
    // taken; the buffer is then cut to the bytes read.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

} // namespace pernoka
