/*
 * Turns launch arguments into a list of files, records their paths, tells the page about them, and
 * later reads back a recorded path. The exact path text links these steps: a different spelling of
 * the same file does not match the record. Paths are added to the record and not removed, so a
 * file can be read more than once.
 */
#include "file_args.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "event_hub.h"
#include "os_error.h"

namespace pernoka {
namespace fs = std::filesystem;

std::vector<std::string> collect_file_arguments(const LaunchArgs &args, const std::string &base) {
  std::vector<std::string> files;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (arg.empty() || arg[0] == '-') continue;
    fs::path path(arg);
    // With base "/home/u/docs", the argument "../a.txt" becomes "/home/u/a.txt". This works on the
    // text alone and does not resolve links.
    if (!base.empty() && path.is_relative()) path = (fs::path(base) / path).lexically_normal();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue; // follows links; a folder or a missing path is dropped
    files.push_back(path.string());
  }
  return files;
}

void OpenedFiles::announce(const std::vector<std::string> &paths) {
  std::lock_guard lock(mutex_);
  paths_.insert(paths.begin(), paths.end());
}

bool OpenedFiles::announced(const std::string &path) const {
  std::lock_guard lock(mutex_);
  return paths_.count(path) > 0;
}

OpenedFiles &opened_files() {
  static OpenedFiles files;
  return files;
}

void open_file_arguments(Host &host, OpenedFiles &opened, const LaunchArgs &args, Delivery delivery,
                         const std::string &base) {
  std::vector<std::string> files = collect_file_arguments(args, base);
  if (files.empty()) return;
  // Recorded before the event goes out, so a page that reads at once finds its path accepted.
  opened.announce(files);
  host.show_main_window();
  Json payload = files;
  if (delivery == Delivery::WhenListened) {
    host.events.emit_when_listened(kEventOpenFile, std::move(payload));
  } else {
    host.events.emit(kEventOpenFile, std::move(payload));
  }
}

namespace {

// Closes the descriptor on each return path of the function that holds it.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

} // namespace

Answer read_opened_file(const OpenedFiles &opened, const std::string &path) {
  if (!opened.announced(path)) return Answer::fail(path + ": этот файл не открывали в программе из системы");
  Fd file;
  // Non-blocking, so that a path replaced by a pipe in the meantime cannot hang the read.
  file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file.fd < 0) {
    // ENOTDIR also counts as missing: it means that a parent in the path is no longer a folder.
    if (errno == ENOENT || errno == ENOTDIR) return Answer::null();
    return Answer::fail(path_error(path, errno));
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the type and size belong to the file that is
  // read below even if the path now names another.
  if (::fstat(file.fd, &st) != 0) return Answer::fail(path_error(path, errno));
  if (!S_ISREG(st.st_mode)) return Answer::fail(path + ": это не обычный файл");
  if (static_cast<std::uint64_t>(st.st_size) > kOpenedFileLimit) {
    return Answer::fail(path + ": файл больше 200 МБ, такой файл не открыть");
  }
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Answer::fail(path_error(path, errno));
    }
    if (n == 0) break;
    // The file can grow after fstat, so the total is checked before each append. With 209,715,000
    // bytes held, 200 more still fit and 201 are refused.
    if (bytes.size() + static_cast<std::size_t>(n) > kOpenedFileLimit) {
      return Answer::fail(path + ": файл больше 200 МБ, такой файл не открыть");
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  // Raw bytes: a JSON array of numbers would cost many times the file's size on both sides.
  return Answer::raw_bytes(std::move(bytes));
}

} // namespace pernoka
