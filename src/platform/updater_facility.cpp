/*
 * Both objects are function statics: they stay alive after the call, until the process exits, and
 * the client is built first because the updater is constructed with it.
 */
#include "updater_facility.h"

#include "lib/update_install.h"
#include "lib/update_test_settings.h"
#include "lib/updater.h"
#include "updater_curl.h"

namespace pernoka {

void install_updater(Services &s) {
  const TestBuildSettings *test = test_build_settings();
  static CurlHttpClient http(s.context.config.main_binary_name + "/" + s.context.package.version,
                             test ? test->update_ca_file : std::string());
  static Updater updater(updater_config(s.context, own_install_target()), http, s.host.events);
  install_updater_facility(s.facilities, updater);
}

} // namespace pernoka
