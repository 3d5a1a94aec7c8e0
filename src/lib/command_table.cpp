#include "command_table.h"

#include "../platform/window_gate.h"
#include "args.h"

namespace pernoka {
namespace {

// A command whose feature this build does not have yet answers a clear error.
CommandBody unavailable(std::string name) {
  return [name](const Request &, Host &) { return Answer::fail("команда " + name + " недоступна в этой сборке"); };
}

Answer host_os(const Request &, Host &) { return Answer::of(kHostOs); }

Answer shell_ready(const Request &, Host &host) {
  apply_reveal_rule(host);
  return Answer::null();
}

} // namespace

void apply_reveal_rule(Host &host) {
  if (host.gate.claim_reveal()) host.show_main_window();
}

void install_host_commands(Dispatcher &d) {
  using M = RunMode;
  d.add("host_os", M::Main, host_os);
  d.add("shell_ready", M::Main, shell_ready);
  d.add("tray_init", M::Main, unavailable("tray_init"));
  d.add("hello_available", M::Main, [](const Request &, Host &) { return Answer::of(false); });
  d.add("hello_enroll", M::Main, unavailable("hello_enroll"));
  d.add("hello_unlock", M::Main, unavailable("hello_unlock"));
  d.add("hello_remove", M::Main, unavailable("hello_remove"));
  d.add("read_opened_file", M::Main, unavailable("read_opened_file"));
  d.add("vault_open", M::Task, unavailable("vault_open"));
  d.add("vault_root", M::Task, [](const Request &, Host &) { return Answer::null(); });
  d.add("vault_write_atomic", M::Task, unavailable("vault_write_atomic"));
  d.add("hotkey_register", M::Task, unavailable("hotkey_register"));
  d.add("hotkey_unregister", M::Task, unavailable("hotkey_unregister"));
  d.add("save_file", M::Task, unavailable("save_file"));
  d.add("pdf_render", M::Task, unavailable("pdf_render"));
  d.add("auth_take", M::Task, [](const Request &, Host &) { return Answer::of(Json::array()); });
}

} // namespace pernoka
