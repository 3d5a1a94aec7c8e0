// The tray icon as a StatusNotifierItem served over the session bus, with its menu over dbusmenu.
// A tray host shows it only while org.kde.StatusNotifierWatcher has an owner, which is watched.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <map>
#include <string>

#include "lib/app_context.h"
#include "lib/tray_menu.h"

typedef struct _DbusmenuServer DbusmenuServer;
typedef struct _DbusmenuMenuitem DbusmenuMenuitem;

namespace pernoka {

class SniTray final : public TrayIcon {
 public:
  SniTray(Host &host, std::string title, const WindowIcon &icon) : host_(host), title_(std::move(title)), icon_(icon) {}
  ~SniTray() override;

  std::optional<std::string> build(const std::string &tooltip, const std::vector<TrayEntry> &menu) override;
  void set_checked(const std::string &id, bool checked) override;
  bool hosted() const override { return hosted_.load(); }

  // Called by the bus glue.
  void activate();
  GVariant *property(const char *name) const;
  void watcher_appeared();
  void watcher_vanished();
  void menu_activated(const std::string &id);

 private:
  std::optional<std::string> export_item();
  void register_with_watcher();

  Host &host_;
  std::string title_;
  WindowIcon icon_;
  std::string tooltip_;
  GDBusConnection *bus_ = nullptr;
  std::string bus_name_;
  unsigned object_id_ = 0, watch_id_ = 0;
  DbusmenuServer *menu_server_ = nullptr;
  std::map<std::string, DbusmenuMenuitem *> items_;
  std::atomic<bool> watcher_{false}, hosted_{false};
};

} // namespace pernoka
