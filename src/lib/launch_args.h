// The process's command line, collected once at start.
#pragma once

#include <string>
#include <vector>

namespace pernoka {

using LaunchArgs = std::vector<std::string>; // the program path first

LaunchArgs collect_launch_args(int argc, char **argv);
// An argument equal to "--tray" exactly (six bytes, case-sensitive), the program path included.
bool is_tray_start(const LaunchArgs &args);

} // namespace pernoka
