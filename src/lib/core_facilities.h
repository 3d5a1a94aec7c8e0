// The core facilities the page uses: events, its own window, the application's identity.
#pragma once

#include "app_context.h"
#include "facilities.h"

namespace pernoka {

void install_core_facilities(Facilities &facilities, const AppContext &context);

} // namespace pernoka
