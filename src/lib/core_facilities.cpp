/*
 * Registers the handlers for the page's event, window and application calls. Each one passes its
 * call to the host's event hub or window, or answers from the configuration, and those with
 * nothing to report answer null. All of them are registered with RunMode::Main.
 */
#include "core_facilities.h"

#include "args.h"
#include "event_hub.h"

namespace pernoka {

void install_core_facilities(Facilities &f, const AppContext &ctx) {
  using M = RunMode;
  f.add("plugin:event|listen", M::Main, [](const Request &r, Host &host) {
    host.events.listen(arg_text(r, "event"));
    return Answer::null();
  });
  f.add("plugin:event|unlisten", M::Main, [](const Request &r, Host &host) {
    host.events.unlisten(arg_text(r, "event"));
    return Answer::null();
  });

  f.add("plugin:window|minimize", M::Main, [](const Request &, Host &host) {
    host.window.minimize();
    return Answer::null();
  });
  f.add("plugin:window|toggle_maximize", M::Main, [](const Request &, Host &host) {
    host.window.toggle_maximize();
    return Answer::null();
  });
  // Has the same effect as plugin:window|toggle_maximize, so a change of maximizing behaviour must
  // be made in both bodies.
  f.add("plugin:window|internal_toggle_maximize", M::Main, [](const Request &, Host &host) {
    host.window.toggle_maximize();
    return Answer::null();
  });
  f.add("plugin:window|is_maximized", M::Main, [](const Request &, Host &host) {
    return Answer::of(host.window.is_maximized());
  });
  f.add("plugin:window|close", M::Main, [](const Request &, Host &host) {
    host.window.close(); // a close request: the close policy decides
    return Answer::null();
  });
  f.add("plugin:window|start_dragging", M::Main, [](const Request &, Host &host) {
    host.window.start_dragging();
    return Answer::null();
  });

  // Copied out of the context and captured by value, so the handlers hold no reference to ctx,
  // which may be gone when they run.
  std::string name = ctx.config.product_name, version = ctx.config.version, id = ctx.config.identifier;
  f.add("plugin:app|name", M::Main, [name](const Request &, Host &) { return Answer::of(name); });
  f.add("plugin:app|version", M::Main, [version](const Request &, Host &) { return Answer::of(version); });
  f.add("plugin:app|identifier", M::Main, [id](const Request &, Host &) { return Answer::of(id); });
}

} // namespace pernoka
