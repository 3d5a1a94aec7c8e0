// The host's rules for vault-relative paths that the page asks it to write, and the check that a
// folder about to be written into lies inside the vault on disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/outcome.h"

namespace pernoka {

// A failed file operation: the error code (errno) and the text that explains it.
struct IoError {
  int code = 0;
  std::string text;
};
// The system's failure, in the host's wording of system texts.
IoError system_io_error(int code);

// The system's longest path, its terminating NUL included.
inline constexpr std::size_t kSystemPathLimit = 4096;

// Joins the relative path onto the root after the rules; touches no file. A path that would reach
// the system's path limit is refused before any other check.
Outcome<std::filesystem::path> resolve_in_vault(const std::filesystem::path &root, std::string_view relative);

// The folder (or, when it does not exist yet, its nearest existing ancestor) must lie inside the
// canonical root once links are resolved. Creates nothing.
std::optional<IoError> ensure_inside_vault(const std::filesystem::path &root, const std::filesystem::path &folder);

// "путь ведёт за пределы vault'а: {folder} вне {root}" as a permission-denied error.
IoError outside_vault_error(const std::filesystem::path &canonical_folder, const std::filesystem::path &canonical_root);

// Whether path equals root or lies below it, compared component by component.
bool is_within(const std::filesystem::path &path, const std::filesystem::path &root);

// The canonical form of an existing path (realpath).
std::optional<std::filesystem::path> canonical_path(const std::filesystem::path &path, int *err);

} // namespace pernoka
