// Files handed over as URIs: desktops that start the program with "%U" pass "file://" URIs, which
// become local paths here, before any other rule looks at the arguments.
#pragma once

#include "lib/launch_args.h"

namespace pernoka {

// Every argument after the program path that is a local "file:" URI (no host, or "localhost")
// becomes its file name; anything else, remote "file:" URIs included, stays as it was.
LaunchArgs file_uris_as_paths(LaunchArgs args);

} // namespace pernoka
