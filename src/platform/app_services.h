// The one place where start-up wires the host's facilities and extra URI schemes together.
#pragma once

#include <webkit2/webkit2.h>

#include "lib/app_context.h"
#include "lib/facilities.h"
#include "lib/heap_trim.h"
#include "lib/store_facility.h"

namespace pernoka {

struct Services {
  Host &host;
  const AppContext &context;
  Facilities &facilities;
  StoreRegistry &stores;
  GtkApplication *app;
  // Counts large bodies and answers of the bridge and the asset scheme (main thread only).
  HeapTrim &heap_trim;
};

// Registers every facility command of the page, in one place.
void install_facilities(Services &services);
// Registers the URI schemes besides the page's own (app:) and the bridge's (ipc:).
void register_extra_schemes(WebKitWebContext *context, Services &services);

} // namespace pernoka
