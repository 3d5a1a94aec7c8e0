// Where and how this program replaces itself with a verified update.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "request.h"

namespace pernoka {

// The file an update may replace: the program's own file (the AppImage when it runs as one) when
// the user owns it, may write its folder, and it lies outside the system's folders; nothing
// otherwise (a package manager's install is that manager's to update).
std::optional<std::filesystem::path> self_owned_install(const std::filesystem::path &program);
// self_owned_install of $APPIMAGE, or else of the running program file.
std::optional<std::filesystem::path> own_install_target();

// Writes the bundle beside the target, flushed and executable (the target's own permission bits
// when it has them, 0755 otherwise), then renames it over the target. Answers the error text.
std::optional<std::string> install_bundle(const std::filesystem::path &target, const Bytes &bundle);

} // namespace pernoka
