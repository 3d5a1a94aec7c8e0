// Opening folders so that what is opened is checked, not what a path named a moment earlier: each
// folder is opened as a descriptor (links followed) and the descriptor's real place is checked.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "fd.h"
#include "path_rules.h"

namespace pernoka {

// Admits a real place (nothing) or answers the refusal.
using PlaceCheck = std::function<std::optional<IoError>(const std::filesystem::path &real)>;

// Opens the entry `name` of the folder `at` (AT_FDCWD and a path work too) as a folder, checked.
std::optional<IoError> open_checked_folder(int at, const char *name, const PlaceCheck &check, Fd &out);

// Opens the folder; with `create`, makes its missing parts first, one checked step at a time from
// the nearest existing ancestor, each relative to the one before.
std::optional<IoError> open_folder(const std::filesystem::path &folder, bool create, const PlaceCheck &check, Fd &out);

// The place a path names once the links of its existing part are resolved: the real path of its
// nearest existing ancestor followed by the rest.
std::optional<std::filesystem::path> resolve_existing_prefix(const std::filesystem::path &path, int *err);

} // namespace pernoka
