// The vault's atomic write: a whole file below a root, never landing outside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "path_rules.h"

namespace pernoka {

// Test seams: run between the steps of a write (production passes none).
struct WriteSeams {
  std::function<void()> after_check;       // after the path-based containment check
  std::function<void()> after_folder_open; // after the folder's descriptor has been checked
};

// Writes bytes to target (an absolute path below root, as resolve_in_vault made it): creates the
// missing folders, then writes through a temporary file beside the target, created relative to the
// folder's descriptor, whose real place has been checked to lie inside the canonical root; so a link
// swapped in meanwhile cannot redirect the write. Links inside the vault that stay inside are
// followed; those that lead out are refused.
std::optional<IoError> write_file_atomically(const std::filesystem::path &target, const std::filesystem::path &root,
                                             std::span<const std::uint8_t> bytes, const WriteSeams *seams = nullptr);

} // namespace pernoka
