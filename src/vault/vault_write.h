// The vault's atomic write: a whole file below a root, never landing outside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "fd.h"
#include "path_rules.h"
#include "vault_root.h"

namespace pernoka {

// Test seams: run between the steps of a write (production passes none).
struct WriteSeams {
  std::function<void()> after_check;       // after the root was found to be the folder it names
  std::function<void()> after_folder_open; // after the target's folder has been opened and checked
};

// The size and modification time (ms) of a file just written, as the file system reports them.
struct WrittenFile {
  std::uint64_t size = 0;
  std::optional<std::int64_t> mtime_ms;
};

// Writes bytes to target (an absolute path below root.path, as resolve_in_vault made it). The root
// path must still name the held folder (a root swapped for another folder is refused); from that
// folder each folder of the target is opened in turn, relative to the one before, created when
// missing, and its real place checked to lie inside the root; the file is written through a
// temporary file created relative to the last one. So a link swapped in meanwhile cannot redirect
// the write. Links inside the vault that stay inside are followed; those that lead out are refused.
// When written is given, it receives the new file's size and time (left unset where they cannot be read).
// With `replace` false a file already at the target is left as it is and EEXIST answered.
std::optional<IoError> write_file_atomically(const HeldRoot &root, const std::filesystem::path &target,
                                             std::span<const std::uint8_t> bytes, const WriteSeams *seams = nullptr,
                                             std::optional<WrittenFile> *written = nullptr, bool replace = true);

// The checks and the folder walk of that write without the write itself: answers the target's
// folder, opened and checked (created when missing), and the file's name in it.
std::optional<IoError> open_target_folder(const HeldRoot &root, const std::filesystem::path &target, Fd &folder,
                                          std::string &name, const WriteSeams *seams = nullptr);

// The same below a root folder opened for this one write.
std::optional<IoError> write_file_atomically(const std::filesystem::path &target, const std::filesystem::path &root,
                                             std::span<const std::uint8_t> bytes, const WriteSeams *seams = nullptr);

// The root path must still name the held folder; answers the folder's real place in `inside`.
std::optional<IoError> check_held_root(const HeldRoot &root, std::filesystem::path &inside);
// The same, and the open folder must still lie inside it (it may have been moved out meanwhile).
std::optional<IoError> check_folder_inside(const HeldRoot &root, int folder);

// "каталог vault'а подменён: {root}": the root path no longer names the folder that was opened.
IoError swapped_root_error(const std::filesystem::path &root);

} // namespace pernoka
