#!/usr/bin/python3
"""A stand-in desktop portal for the functional tests: org.freedesktop.portal.Desktop with the
GlobalShortcuts interface, printing JSON lines of what it is asked.

  periphery-portal.py allow     every request succeeds; binds what it is asked to
  periphery-portal.py refuse    sessions are made, but binding is refused as by the user (code 1)

A line "press" on stdin sends Activated then Deactivated for the last shortcut bound.
"""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

DESKTOP = "/org/freedesktop/portal/desktop"
XML = """<node>
<interface name="org.freedesktop.portal.GlobalShortcuts">
  <method name="CreateSession">
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
  </method>
  <method name="BindShortcuts">
    <arg type="o" direction="in"/><arg type="a(sa{sv})" direction="in"/><arg type="s" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/>
  </method>
  <property name="version" type="u" access="read"/>
  <signal name="Activated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
  <signal name="Deactivated"><arg type="o"/><arg type="s"/><arg type="t"/><arg type="a{sv}"/></signal>
</interface>
<interface name="org.freedesktop.portal.Session"><method name="Close"/></interface>
</node>"""

MODE = sys.argv[1]
NODE = Gio.DBusNodeInfo.new_for_xml(XML)
SHORTCUTS, SESSION = NODE.interfaces
state = {"conn": None, "last": None, "sessions": {}}
LOOP = GLib.MainLoop()


def say(value):
    print(json.dumps(value, ensure_ascii=False), flush=True)


def sender_part(sender):
    return sender[1:].replace(".", "_")


def respond(path, code, results):
    state["conn"].emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                              GLib.Variant("(ua{sv})", (code, results)))
    return False


def on_session_call(conn, sender, path, iface, method, params, invocation):
    say({"close": path})
    conn.unregister_object(state["sessions"].pop(path))
    invocation.return_value(None)


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "CreateSession":
        (options,) = params.unpack()
        request = "%s/request/%s/%s" % (DESKTOP, sender_part(sender), options["handle_token"])
        session = "%s/session/%s/%s" % (DESKTOP, sender_part(sender), options["session_handle_token"])
        state["sessions"][session] = conn.register_object(session, SESSION, on_session_call, None, None)
        invocation.return_value(GLib.Variant("(o)", (request,)))
        GLib.idle_add(respond, request, 0, {"session_handle": GLib.Variant("s", session)})
    elif method == "BindShortcuts":
        session, shortcuts, _parent, options = params.unpack()
        request = "%s/request/%s/%s" % (DESKTOP, sender_part(sender), options["handle_token"])
        invocation.return_value(GLib.Variant("(o)", (request,)))
        say({"bind": [session, [[i, p] for i, p in shortcuts]]})
        if MODE == "refuse":
            GLib.idle_add(respond, request, 1, {})
            return
        state["last"] = (session, shortcuts[0][0])
        bound = [(i, {"trigger_description": GLib.Variant("s", p.get("preferred_trigger", ""))})
                 for i, p in shortcuts]
        GLib.idle_add(respond, request, 0, {"shortcuts": GLib.Variant("a(sa{sv})", bound)})


def on_get(conn, sender, path, iface, name):
    return GLib.Variant("u", 1)


def on_stdin(channel, condition):
    line = channel.readline()
    if not line:
        LOOP.quit()
        return False
    if line.strip() == "press" and state["last"]:
        session, shortcut = state["last"]
        for signal in ("Activated", "Deactivated"):
            state["conn"].emit_signal(None, DESKTOP, SHORTCUTS.name, signal,
                                      GLib.Variant("(osta{sv})", (session, shortcut, 0, {})))
        say({"pressed": [session, shortcut]})
    return True


def on_bus(conn, name):
    state["conn"] = conn
    conn.register_object(DESKTOP, SHORTCUTS, on_call, on_get, None)


def on_name(conn, name):
    say({"portal": name})


def on_lost(conn, name):
    say({"lost": name})
    LOOP.quit()


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                 on_bus, on_name, on_lost)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_stdin)
LOOP.run()
