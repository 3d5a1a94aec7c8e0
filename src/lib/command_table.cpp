#include "command_table.h"

#include "args.h"
#include "cors_allowlist.h"
#include "credentials.h"
#include "file_args.h"
#include "hello/hello_commands.h"
#include "hotkeys.h"
#include "pending_links.h"
#include "print.h"
#include "save/save_file.h"
#include "tray_menu.h"
#include "window_background.h"
#include "window_gate.h"

namespace pernoka {
namespace {

Answer host_os(const Request &, Host &) { return Answer::of(kHostOs); }

Answer shell_ready(const Request &, Host &host) {
  apply_reveal_rule(host);
  return Answer::null();
}

Answer read_opened_file_command(const Request &r, Host &) {
  return read_opened_file(opened_files(), arg_text(r, "path"));
}

Answer hotkey_register_command(const Request &r, Host &host) {
  if (auto error = register_hotkey(host, global_shortcuts(), arg_text(r, "accelerator"))) return Answer::fail(*error);
  return Answer::null();
}

Answer hotkey_unregister_command(const Request &r, Host &) {
  if (auto error = unregister_hotkey(global_shortcuts(), arg_text(r, "accelerator"))) return Answer::fail(*error);
  return Answer::null();
}

Answer auth_take(const Request &, Host &) { return Answer::of(pending_links().take()); }

} // namespace

void apply_reveal_rule(Host &host) {
  if (host.gate.claim_reveal()) host.show_main_window();
}

void install_host_commands(Dispatcher &d) {
  using M = RunMode;
  d.add("host_os", M::Main, host_os);
  d.add("shell_ready", M::Main, shell_ready);
  d.add("tray_init", M::Main, tray_init);
  // On the pool: the keyring may take its time; the user's confirmation is waited for on the main
  // loop, holding no worker.
  d.add("hello_available", M::Task, hello_available_command);
  d.add_later("hello_enroll", hello_enroll_command);
  d.add_later("hello_unlock", hello_unlock_command);
  d.add("hello_remove", M::Task, hello_remove_command);
  // Off the main thread: a file of up to 200 MB must not stall the window.
  d.add("read_opened_file", M::Task, read_opened_file_command);
  d.add("hotkey_register", M::Task, hotkey_register_command);
  d.add("hotkey_unregister", M::Task, hotkey_unregister_command);
  d.add_later("save_file", save_file_command); // answered from the dialog, holding no worker
  d.add_later("pdf_render", pdf_render_command); // answered when the print job ends
  d.add("auth_take", M::Task, auth_take);
  install_credential_commands(d);
  install_cors_allowlist_command(d);
  install_window_background_command(d);

  // Page arguments of the table, checked before any body runs (raw-body commands check their
  // header and body themselves, in their own order).
  using A = ArgType;
  d.require_args("tray_init", {{"labels", A::Present}});
  d.require_args("hello_enroll", {{"keyId", A::Text}, {"secret", A::ByteList}});
  d.require_args("hello_unlock", {{"keyId", A::Text}});
  d.require_args("hello_remove", {{"keyId", A::Text}});
  d.require_args("read_opened_file", {{"path", A::Text}});
  d.require_args("hotkey_register", {{"accelerator", A::Text}});
  d.require_args("hotkey_unregister", {{"accelerator", A::Text}});
  d.require_args("pdf_render", {{"html", A::Text}});
}

} // namespace pernoka
