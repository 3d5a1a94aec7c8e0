/*
 * Copies the command line into owned strings, a null entry becoming an empty one, and looks for
 * the tray switch among them.
 */
#include "launch_args.h"

#include <algorithm>

namespace pernoka {

LaunchArgs collect_launch_args(int argc, char **argv) {
  LaunchArgs args;
  args.reserve(static_cast<std::size_t>(std::max(argc, 0)));
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return args;
}

bool is_tray_start(const LaunchArgs &args) {
  return std::any_of(args.begin(), args.end(), [](const std::string &a) { return a == "--tray"; });
}

} // namespace pernoka
