// Installs launch at login for this program: the XDG autostart entry starting it with "--tray".
#pragma once

#include "lib/paths.h"

namespace pernoka {

void install_xdg_autostart(const Paths &paths);

} // namespace pernoka
