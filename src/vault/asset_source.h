// The asset scheme's answers: files inside the granted folders, named by their absolute path in
// the URI ("asset://localhost/%2Fhome%2F…%2Fphoto.png"), with single byte ranges for audio and video.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fd.h"
#include "lib/request.h"
#include "vault_root.h"

namespace pernoka {

// A partial answer carries at most this many bytes; players ask again for the rest.
inline constexpr std::uint64_t kMaxRangeBytes = 8u << 20;

struct ByteRange {
  std::uint64_t first = 0, last = 0; // inclusive
};

enum class RangeKind { Whole, Part, Unsatisfiable };
struct RangeChoice {
  RangeKind kind = RangeKind::Whole;
  ByteRange range;
};

// Reads a "Range" header against a file of `size` bytes. Anything but one "bytes=" range (several
// ranges, another unit, a malformed value) is answered with the whole file.
RangeChoice choose_range(std::optional<std::string_view> header, std::uint64_t size);

struct AssetReply {
  int status = 200; // 200, 206, 403, 404, 416
  std::string reason = "OK";
  std::string content_type = "application/octet-stream";
  std::vector<std::pair<std::string, std::string>> headers;
  Fd file;                     // the body: `length` bytes from `offset` of this file
  std::uint64_t offset = 0, length = 0;
};

// The answer for a request of the URI path (percent-encoded, as in the URI) with its Range header.
AssetReply open_asset(const VaultRoot &grants, std::string_view uri_path, std::optional<std::string_view> range);

// Reads length bytes at offset (a short file gives fewer); errno in *err on failure.
std::optional<Bytes> read_span(int fd, std::uint64_t offset, std::uint64_t length, int *err);

// Content type of a vault file by its extension (images, audio, video, documents).
std::string asset_content_type(std::string_view path);

} // namespace pernoka
