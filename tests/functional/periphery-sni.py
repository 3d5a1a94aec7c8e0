#!/usr/bin/python3
"""A stand-in tray for the functional tests: a StatusNotifierWatcher (with a host registered) and
a tray host's calls on an item, printing JSON.

  periphery-sni.py watch              own org.kde.StatusNotifierWatcher; print each item registered
  periphery-sni.py props SERVICE      the item's properties
  periphery-sni.py menu SERVICE       the item's menu: [{id, type, label, toggle}]
  periphery-sni.py click SERVICE ID   a click on a menu entry
  periphery-sni.py activate SERVICE   a left click on the icon
"""
import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
</interface></node>"""


def say(value):
    print(json.dumps(value, ensure_ascii=False), flush=True)


def watch():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    items = []
    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]

    def on_call(conn, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            name = service if not service.startswith("/") else sender
            items.append(name)
            say({"registered": name, "sender": sender})
            conn.emit_signal(None, path, iface, "StatusNotifierItemRegistered", GLib.Variant("(s)", (name,)))
        invocation.return_value(None)

    def on_get(conn, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    bus.register_object("/StatusNotifierWatcher", info, on_call, on_get, None)

    def acquired(*_):
        say({"watcher": True})

    Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, acquired, None)
    GLib.MainLoop().run()


def call(service, path, iface, method, params, reply_type=None):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return bus.call_sync(service, path, iface, method, params,
                         GLib.VariantType.new(reply_type) if reply_type else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def props(service):
    reply = call(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                 GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)), "(a{sv})")
    values = reply.unpack()[0]
    pixmaps = values.get("IconPixmap", [])
    values["IconPixmap"] = [{"width": w, "height": h, "bytes": len(data), "first": list(data[:4])}
                            for (w, h, data) in pixmaps]
    for key in ("OverlayIconPixmap", "AttentionIconPixmap"):
        values.pop(key, None)
    tip = values.get("ToolTip")
    if tip:
        values["ToolTip"] = {"title": tip[2], "text": tip[3]}
    say(values)


def menu(service):
    reply = call(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                 GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
    _, (_, _, children) = reply.unpack()
    entries = []
    for child in children:
        cid, cprops, _ = child
        entries.append({"id": cid, "type": cprops.get("type", "standard"), "label": cprops.get("label"),
                        "toggle": cprops.get("toggle-type"), "state": cprops.get("toggle-state")})
    say(entries)


def click(service, item):
    call(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
         GLib.Variant("(isvu)", (int(item), "clicked", GLib.Variant("i", 0), 0)))
    say({"clicked": int(item)})


def activate(service):
    call(service, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate", GLib.Variant("(ii)", (10, 10)))
    say({"activated": True})


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"watch": watch, "props": props, "menu": menu, "click": click, "activate": activate}[command](*args)
