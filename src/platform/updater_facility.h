// The updater facility with its HTTPS client, installed once at start-up.
#pragma once

#include "app_services.h"

namespace pernoka {

void install_updater(Services &services);

} // namespace pernoka
