/*
 * Finds out where standard error leads by reading its /proc link and comparing its device and
 * inode with the journal's, then answers with a phrase or a file path.
 */
#include "log_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>

namespace pernoka {
namespace {

bool starts_with(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// systemd gives "device:inode" of the journal's stream; the error stream is that stream when both match.
bool error_stream_is_journal() {
  const char *stream = std::getenv("JOURNAL_STREAM");
  if (!stream || !*stream) return false;
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return false;
  unsigned long long dev = 0, ino = 0;
  if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
  return dev == static_cast<unsigned long long>(st.st_dev) && ino == static_cast<unsigned long long>(st.st_ino);
}

} // namespace

std::string describe_log_place(const std::string &target, bool journal) {
  if (journal) return "системный журнал (journalctl --user)";
  if (target == "/dev/null") return "никуда (стандартный поток ошибок направлен в /dev/null)";
  if (starts_with(target, "/dev/pts/") || starts_with(target, "/dev/tty")) return "терминал, из которого запущена программа";
  // A path outside /dev/ is returned as it is; other devices and names such as "pipe:[123]" get
  // the general phrase below.
  if (starts_with(target, "/") && !starts_with(target, "/dev/")) return target;
  return "стандартный поток ошибок";
}

std::string current_log_place() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/fd/2", buffer, sizeof buffer - 1);
  // readlink writes no terminator, so the returned length bounds the string; a failure leaves the
  // target empty, which gives the general phrase unless the journal test holds.
  std::string target = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  return describe_log_place(target, error_stream_is_journal());
}

} // namespace pernoka
