// The page's vault commands: vault_open, vault_root, vault_write_atomic, and vault_grant_root, which
// grants the folder of the vault's sync copy as a second root without moving the vault (and
// vault_copy_root, which answers it); beside them
// the staged write of large files (staged_write_commands.h) and the batch write of many files
// (batch_write_commands.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lib/dispatcher.h"
#include "lib/outcome.h"
#include "vault_root.h"

namespace pernoka {

// The canonical form of a folder the page names: "не удалось открыть каталог {folder}: {system
// text}" when it cannot be resolved, "{canonical} — не каталог" when it is no folder.
Outcome<std::filesystem::path> canonical_folder(const std::string &folder);

// The work of vault_open: canonicalises the folder, requires a directory, makes it the vault's
// root (grants follow the root), answers the root as text.
Outcome<std::string> open_vault_root(VaultRoot &state, const std::string &folder);
std::optional<std::filesystem::path> vault_root_path(const VaultRoot &state);
std::optional<std::string> current_vault_root(const VaultRoot &state);

// Installs the vault's commands, with vault_grant_root, into the dispatcher.
void install_vault_commands(Dispatcher &dispatcher);

Answer vault_open_command(const Request &request, Host &host);
Answer vault_root_command(const Request &request, Host &host);
Answer vault_write_atomic_command(const Request &request, Host &host);
// The root a write request names: the one in "x-vault-root" (a root some role holds), else the
// vault's, with the refusal texts of vault_write_atomic.
Outcome<HeldRoot> write_root(const Request &request, Host &host);
// {path}: the copy's folder, made the second root (answers it as text); null ends the copy's role.
Answer vault_grant_root_command(const Request &request, Host &host);
// The copy's root the host holds now, as vault_grant_root answered it, or null.
Answer vault_copy_root_command(const Request &request, Host &host);

} // namespace pernoka
