/*
 * Creates the platform implementations and registers them with the host's facilities at start-up.
 * Objects that several facilities share are made once here: the dialogs serve folder picking,
 * imports and the Hello question, and the secret store also backs the Hello provider. It has to
 * run once, since the static objects keep the application of the first call.
 */
#include "app_services.h"

#include "asset_scheme.h"
#include "dialogs_gtk.h"
#include "hello/hello_commands.h"
#include "hello/hello_confirm.h"
#include "lib/core_facilities.h"
#include "lib/links.h"
#include "opener_gtk.h"
#include "print_webkit.h"
#include "process_gtk.h"
#include "save_dialog_gtk.h"
#include "secret_service.h"
#include "updater_facility.h"
#include "vault/fs_facility.h"
#include "vault/import_source.h"
#include "vault/vault_root.h"

namespace pernoka {

void install_facilities(Services &s) {
  install_core_facilities(s.facilities, s.context);
  install_store_facility(s.facilities, s.stores);
  install_deep_link_facility(s.facilities);
  install_fs_facility(s.facilities);
  // The platform halves live as long as the process.
  static GtkDialogs dialogs(s.app);
  // The handlers capture pointers to the host's parts and the stores rather than s itself, so
  // those must outlive the facilities.
  VaultRoot *roots = &s.host.vault;
  roots->consent.keep_in(s.host.paths.config / RootConsent::kFileName);
  install_dialog_facility(s.facilities, dialogs, [roots](const std::string &folder) { roots->consent.picked(folder); });
  install_import_source_facility(s.facilities, dialogs);
  static GioOpener opener;
  install_opener_facility(s.facilities, s.context.grants, opener);
  StoreRegistry *stores = &s.stores;
  static ExecRestart restart(s.app, [stores] { stores->flush_all(); });
  install_process_facility(s.facilities, restart);
  // Protected secrets, Hello behind them, print windows, the save dialog, the updater.
  auto secrets = std::make_shared<SecretServiceStore>();
  install_secret_store(secrets);
  install_hello_provider(std::make_shared<KeyringHelloProvider>(secrets), ask_with_dialog(dialogs));
  clear_print_folder(s.host.paths);
  Host *host = &s.host;
  // Registers the asset scheme on the web context the print engine passes in. No heap trim is
  // given, so answers there are not counted.
  install_print_engine(std::make_shared<WebKitPrintEngine>([host](WebKitWebContext *c) { register_asset_scheme(c, *host); }),
                       print_limits_of_this_build());
  install_save_dialog(std::make_shared<GtkSaveDialog>());
  install_updater(s);
}

void register_extra_schemes(WebKitWebContext *context, Services &s) { register_asset_scheme(context, s.host, &s.heap_trim); }

} // namespace pernoka
