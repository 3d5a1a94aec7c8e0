// Tables that the build generates (see tools/gen_context); read through app_context.h only.
#pragma once

#include <cstddef>

namespace pernoka::generated {

struct GenAsset {
  const char *key;
  const unsigned char *data; // one complete brotli stream
  std::size_t size;          // compressed bytes
  std::size_t raw_size;      // bytes after decompression
};

struct GenPage {
  const char *key;
  const char *const *hashes;
  std::size_t count;
};

struct GenGrant {
  const char *key;    // "plugin:<facility>|<command>", sorted in byte order
  const char *window; // window pattern
  bool local;         // embedded content only
  unsigned times;     // how many granted permissions name it (extra grants change nothing)
};

extern const char *const kConfigJson;
extern const char *const kCsp;
extern const GenAsset kAssets[];
extern const std::size_t kAssetCount;
extern const char *const kScriptHashes[];
extern const std::size_t kScriptHashCount;
extern const GenPage kPages[];
extern const std::size_t kPageCount;
extern const GenGrant kGrants[];
extern const std::size_t kGrantCount;
extern const unsigned char kDefaultIcon[];
extern const std::size_t kDefaultIconSize;
extern const char *const kOpenerScope[];
extern const std::size_t kOpenerScopeCount;

} // namespace pernoka::generated
