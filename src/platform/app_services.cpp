#include "app_services.h"

#include "lib/core_facilities.h"
#include "lib/links.h"

namespace pernoka {

void install_facilities(Services &s) {
  install_core_facilities(s.facilities, s.context);
  install_store_facility(s.facilities, s.stores);
  install_deep_link_facility(s.facilities);
}

void register_extra_schemes(WebKitWebContext *, Services &) {}

} // namespace pernoka
