// Files opened from the system: picked out of launch arguments, announced to the page as
// "pernoka://open-file", and read back for the page, but only the paths announced that way.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "launch_args.h"
#include "request.h"

namespace pernoka {

// The largest file the page may read back (the attachment size limit).
inline constexpr std::uint64_t kOpenedFileLimit = 209'715'200;

// The arguments after the program path that do not begin with "-" and name an existing regular
// file (a link to a file counts), in order. With a base folder (a second launch's working
// folder), relative paths are resolved against it and answered absolute; without one they stay
// as given.
std::vector<std::string> collect_file_arguments(const LaunchArgs &args, const std::string &base = {});

// The paths the host announced to the page; read_opened_file reads nothing else.
class OpenedFiles {
 public:
  void announce(const std::vector<std::string> &paths);
  bool announced(const std::string &path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

OpenedFiles &opened_files();

enum class Delivery {
  AtOnce,          // a second launch: the page is running
  WhenListened,    // the launch's own files: held until the page subscribes
};

// When there are file arguments: shows the main window, records the paths and emits
// "pernoka://open-file" with them as one array. Nothing otherwise.
void open_file_arguments(Host &host, OpenedFiles &opened, const LaunchArgs &args, Delivery delivery,
                         const std::string &base = {});

// The body of read_opened_file: the whole file, or null when it does not exist. A path the host
// did not announce, a file over the limit or one that is not a regular file is refused.
Answer read_opened_file(const OpenedFiles &opened, const std::string &path);

} // namespace pernoka
