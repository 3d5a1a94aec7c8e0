#include "app_services.h"

#include "asset_scheme.h"
#include "dialogs_gtk.h"
#include "lib/core_facilities.h"
#include "lib/links.h"
#include "lib/fs_facility.h"
#include "opener_gtk.h"
#include "process_gtk.h"

namespace pernoka {

void install_facilities(Services &s) {
  install_core_facilities(s.facilities, s.context);
  install_store_facility(s.facilities, s.stores);
  install_deep_link_facility(s.facilities);
  install_fs_facility(s.facilities);
  // The platform halves live as long as the process.
  static GtkDialogs dialogs(s.app);
  install_dialog_facility(s.facilities, dialogs);
  static GioOpener opener;
  install_opener_facility(s.facilities, s.context.grants, opener);
  StoreRegistry *stores = &s.stores;
  static ExecRestart restart(s.app, [stores] { stores->flush_all(); });
  install_process_facility(s.facilities, restart);
}

void register_extra_schemes(WebKitWebContext *context, Services &s) { register_asset_scheme(context, s.host); }

} // namespace pernoka
