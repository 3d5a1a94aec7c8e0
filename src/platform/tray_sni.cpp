/*
 * Puts an icon with a menu on the session bus and turns clicks on it into calls to the host. The
 * first build exports the item, its menu server and a watch on the watcher's name; later builds
 * swap in a new menu and tooltip. Registration with the watcher follows when the watch reports an
 * owner, and hosted_ becomes true after a successful reply. Bus callbacks carry the SniTray
 * pointer as their data and pass straight to its methods, so the object has to outlive them.
 */
#include "tray_sni.h"

#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

namespace pernoka {
namespace {

constexpr const char *kItemPath = "/StatusNotifierItem";
constexpr const char *kMenuPath = "/MenuBar";
constexpr const char *kWatcher = "org.kde.StatusNotifierWatcher";

constexpr const char *kItemXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
  </interface>
</node>)xml";

GDBusNodeInfo *item_info() {
  static GDBusNodeInfo *info = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return info;
}

// The icon as the item's pixmaps: ARGB32 in network byte order.
GVariant *pixmaps(const WindowIcon &icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  // The byte count must match the size exactly: a 2 by 3 icon needs 2 * 3 * 4 = 24 bytes. A zero
  // side or a mismatch yields an empty list, so the loop never reads past the end.
  if (icon.width && icon.height && icon.rgba.size() == std::size_t(icon.width) * icon.height * 4) {
    std::vector<std::uint8_t> argb(icon.rgba.size());
    for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
      // Alpha moves to the front: R 10, G 20, B 30, A 255 is sent as 255, 10, 20, 30. Written byte
      // by byte, the order does not depend on the machine's endianness.
      argb[i] = icon.rgba[i + 3];
      argb[i + 1] = icon.rgba[i];
      argb[i + 2] = icon.rgba[i + 1];
      argb[i + 3] = icon.rgba[i + 2];
    }
    GVariant *bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(icon.width), static_cast<gint32>(icon.height), bytes);
  }
  return g_variant_builder_end(&list);
}

GVariant *no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

void on_method(GDBusConnection *, const char *, const char *, const char *, const char *method, GVariant *,
               GDBusMethodInvocation *invocation, gpointer data) {
  auto *tray = static_cast<SniTray *>(data);
  // A left click (or double click) reaches the item as Activate; the menu itself is shown by
  // the tray host from the Menu object, so ContextMenu has nothing to do here.
  if (g_strcmp0(method, "Activate") == 0) tray->activate();
  // Activate or not, the call gets an empty reply; without one the caller would wait for its
  // timeout.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant *on_get_property(GDBusConnection *, const char *, const char *, const char *, const char *name, GError **,
                          gpointer data) {
  return static_cast<SniTray *>(data)->property(name);
}

constexpr GDBusInterfaceVTable kVtable = {on_method, on_get_property, nullptr, {}};

void on_watcher_appeared(GDBusConnection *, const char *, const char *, gpointer data) {
  static_cast<SniTray *>(data)->watcher_appeared();
}
void on_watcher_vanished(GDBusConnection *, const char *, gpointer data) {
  static_cast<SniTray *>(data)->watcher_vanished();
}

void on_item_activated(DbusmenuMenuitem *item, guint, gpointer data) {
  const char *id = static_cast<const char *>(g_object_get_data(G_OBJECT(item), "pernoka-id"));
  if (id) static_cast<SniTray *>(data)->menu_activated(id);
}

// dbusmenu reads "_" as a mnemonic mark.
std::string menu_label(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

} // namespace

SniTray::~SniTray() {
  // The watch and the exported object hold this as callback data, so they go first; the connection
  // goes last, since unregistering the object still needs it. The tests cover an export that
  // stopped part-way or never ran.
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
  if (menu_server_) g_object_unref(menu_server_);
  if (bus_) g_object_unref(bus_);
}

// Each step needs the bus connection from the first, and the watch comes last so that the object
// and the menu server are already there when a watcher appears and a tray host starts reading
// them. Returns nothing on success, otherwise the text of the failure.
std::optional<std::string> SniTray::export_item() {
  GError *error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus_) {
    std::string text = error ? error->message : "нет сеансовой шины D-Bus";
    g_clear_error(&error);
    return text;
  }
  // The process id keeps names apart between running programs: process 4321 asks for
  // org.kde.StatusNotifierItem-4321-1.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  GVariant *reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", bus_name_.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      -1, nullptr, &error);
  if (!reply) {
    std::string text = error ? error->message : "не удалось занять имя на шине";
    g_clear_error(&error);
    return text;
  }
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  // 1 means this connection now owns the name. With flag 4 a name held by another is refused at
  // once rather than queued for.
  if (result != 1) return "имя " + bus_name_ + " на шине уже занято";
  object_id_ = g_dbus_connection_register_object(bus_, kItemPath, item_info()->interfaces[0], &kVtable, this,
                                                 nullptr, &error);
  if (!object_id_) {
    std::string text = error ? error->message : "не удалось выставить значок на шину";
    g_clear_error(&error);
    return text;
  }
  menu_server_ = dbusmenu_server_new(kMenuPath);
  watch_id_ = g_bus_watch_name_on_connection(bus_, kWatcher, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared,
                                             on_watcher_vanished, this, nullptr);
  return std::nullopt;
}

std::optional<std::string> SniTray::build(const std::string &tooltip, const std::vector<TrayEntry> &menu) {
  // The item stays on the bus once exported; a rebuild replaces its tooltip and whole menu, so
  // there is always exactly one icon.
  if (!object_id_) {
    if (auto error = export_item()) return error;
  }
  DbusmenuMenuitem *root = dbusmenu_menuitem_new();
  std::map<std::string, DbusmenuMenuitem *> items;
  for (const TrayEntry &entry : menu) {
    DbusmenuMenuitem *item = dbusmenu_menuitem_new();
    if (entry.kind == TrayEntry::Kind::Separator) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
    } else {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, menu_label(entry.text).c_str());
      g_object_set_data_full(G_OBJECT(item), "pernoka-id", g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated), this);
      // If two entries share an id, the later one is what set_checked finds; both still report
      // clicks.
      items[entry.id] = item;
    }
    if (entry.kind == TrayEntry::Kind::Check) {
      dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
      dbusmenu_menuitem_property_set_int(item, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                         entry.checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                                       : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
    }
    dbusmenu_menuitem_child_append(root, item);
    g_object_unref(item); // the root holds it
  }
  dbusmenu_server_set_root(menu_server_, root);
  g_object_unref(root); // the server holds it
  // The map borrows its pointers: the items live through the root the server holds. Replacing the
  // root lets the old items go, so the old map must not be used after it.
  items_ = std::move(items);
  tooltip_ = tooltip;
  g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, "org.kde.StatusNotifierItem", "NewToolTip", nullptr, nullptr);
  // The watch reports through the main loop, so on a first build watcher_ is normally still false
  // and watcher_appeared does the registering. On a rebuild this tries again if no earlier
  // registration succeeded.
  if (watcher_.load() && !hosted_.load()) register_with_watcher();
  return std::nullopt;
}

void SniTray::set_checked(const std::string &id, bool checked) {
  auto it = items_.find(id);
  if (it == items_.end()) return;
  dbusmenu_menuitem_property_set_int(it->second, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
                                     checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED
                                             : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
}

void SniTray::activate() { on_tray_icon_click(host_, TrayClick::LeftUp); }

void SniTray::menu_activated(const std::string &id) { on_tray_menu_event(host_, id); }

// Answers reads of the item's properties. The type returned has to match the one kItemXml
// declares; the last line can return a string because the properties not named above it are
// declared as s.
GVariant *SniTray::property(const char *name) const {
  std::string n = name;
  if (n == "Category") return g_variant_new_string("ApplicationStatus");
  if (n == "Id") return g_variant_new_string(kTrayId);
  if (n == "Title") return g_variant_new_string(title_.c_str());
  if (n == "Status") return g_variant_new_string("Active");
  if (n == "WindowId") return g_variant_new_int32(0);
  if (n == "IconPixmap") return pixmaps(icon_);
  if (n == "OverlayIconPixmap" || n == "AttentionIconPixmap") return no_pixmaps();
  if (n == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), tooltip_.c_str(), "");
  if (n == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (n == "Menu") return g_variant_new_object_path(kMenuPath);
  return g_variant_new_string(""); // the icon names and the theme path: none
}

// Asynchronous, so a slow watcher does not hold up the main loop. The watcher gets the bus name
// and finds the object under the standard path, which is why kItemPath has to keep its value.
void SniTray::register_with_watcher() {
  g_dbus_connection_call(
      bus_, kWatcher, "/StatusNotifierWatcher", kWatcher, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        GVariant *reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        auto *tray = static_cast<SniTray *>(data);
        if (reply) {
          g_variant_unref(reply);
          // The watcher may have vanished between the call and the reply; then hosted_ stays
          // false. A failed call leaves hosted_ unchanged.
          if (tray->watcher_.load()) tray->hosted_.store(true);
        }
      },
      this);
}

// Runs for each new owner of the name, as a restarted watcher does not know items registered with
// the one before.
void SniTray::watcher_appeared() {
  watcher_.store(true);
  register_with_watcher();
}

void SniTray::watcher_vanished() {
  watcher_.store(false);
  hosted_.store(false);
}

} // namespace pernoka
