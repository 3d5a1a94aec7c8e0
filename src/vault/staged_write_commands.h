// The page's commands of the staged vault write (staged_write.h), beside vault_write_atomic:
//   vault_write_begin   "x-vault-path" (and "x-vault-root") as vault_write_atomic, empty raw body
//                       → the write's handle (text)
//   vault_write_part    "x-vault-write" handle, "x-vault-offset" bytes written before it, the part
//                       as the raw body → null
//   vault_write_finish  "x-vault-write", "x-vault-size" the file's whole size → null once the file
//                       replaced the target
//   vault_write_abort   "x-vault-write" → null (also for a write that already ended)
// A handle is honoured only with the root it was begun with: the same "x-vault-root", or none.
#pragma once

#include <memory>

#include "lib/dispatcher.h"
#include "staged_write.h"

namespace pernoka {

inline constexpr const char *kVaultWriteHeader = "x-vault-write";
inline constexpr const char *kVaultOffsetHeader = "x-vault-offset";
inline constexpr const char *kVaultSizeHeader = "x-vault-size";

// Installs the four commands over these writes; while any is open, a timer of the main loop ends
// the idle ones and those of a root no longer held (every command does so too).
void install_staged_write_commands(Dispatcher &dispatcher, std::shared_ptr<StagedWrites> writes);

} // namespace pernoka
