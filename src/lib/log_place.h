// Where the host's log goes, told in words for a message. The host logs to its standard error
// stream; where that ends up depends on how the program was started: a file, the system journal
// (a desktop session under systemd), the terminal, or a pipe of whoever started it.
#pragma once

#include <string>

namespace pernoka {

// `target` is what the error stream is connected to, as /proc/self/fd/2 names it ("/home/u/x.log",
// "/dev/pts/3", "pipe:[123]", "socket:[456]"); `journal` tells that it is the system journal's
// stream (systemd names that stream in $JOURNAL_STREAM).
std::string describe_log_place(const std::string &target, bool journal);

// The place of this process's log.
std::string current_log_place();

} // namespace pernoka
