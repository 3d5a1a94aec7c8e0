// The sixteen page commands of the host, with their run modes and bodies.
#pragma once

#include "dispatcher.h"

namespace pernoka {

// Names in the order of the command table.
inline constexpr const char *kHostCommands[] = {
    "host_os",         "shell_ready",     "tray_init",        "hello_available",
    "hello_enroll",    "hello_unlock",    "hello_remove",     "read_opened_file",
    "vault_open",      "vault_root",      "vault_write_atomic", "hotkey_register",
    "hotkey_unregister", "save_file",     "pdf_render",       "auth_take",
};

// Installs the commands whose bodies live in the core; the vault's own (vault_open, vault_root,
// vault_write_atomic) come from install_vault_commands of the vault library.
void install_host_commands(Dispatcher &dispatcher);

// The reveal rule of shell_ready and of the reveal thread.
void apply_reveal_rule(Host &host);

// host_os: this host runs on Linux.
inline constexpr const char *kHostOs = "linux";

} // namespace pernoka
