// vault_write_batch: several whole files below the vault (or a second root) in one request, each
// written exactly as vault_write_atomic writes one: the root checked, every folder of the target
// walked from it and checked, a temporary file beside the target flushed to the disk and renamed
// into place, the folder flushed. One request instead of one per file: an import writes thousands.
//
// Request: raw body of entries, one after another, each
//   u32 little-endian length, the vault-relative path (UTF-8, the rules of "x-vault-path"),
//   u32 little-endian length, the file's bytes;
// headers "x-vault-root" (as vault_write_atomic) and "x-vault-existing": "replace" (the default,
// as vault_write_atomic) or "keep" (a file already at a target stays as it is; checked by the
// rename itself, so a file another program put there meanwhile is never replaced).
// Answer: a list in the order of the entries, per entry {size, mtime} once written (null where they
// could not be read back), {exists: true} for a kept file, or {error: text} (the texts of
// vault_write_atomic). One file's failure does not stop the others; a body that cannot be read as
// entries is refused whole, before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/dispatcher.h"
#include "lib/outcome.h"

namespace pernoka {

inline constexpr const char *kVaultExistingHeader = "x-vault-existing";
inline constexpr std::size_t kBatchMaxFiles = 4096;

struct BatchEntry {
  std::string path;
  std::span<const std::uint8_t> bytes;
};

// The entries of a batch body (spans into it); refused when it is empty, cut short or too long.
Outcome<std::vector<BatchEntry>> parse_write_batch(std::span<const std::uint8_t> body);

Answer vault_write_batch_command(const Request &request, Host &host);
void install_batch_write_command(Dispatcher &dispatcher);

} // namespace pernoka
