#include "process_gtk.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/close_range.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace pernoka {
namespace {

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// The program file; after an update replaced it, the path now names the new one. Inside an
// AppImage the running file is in the old image's mount, so the image itself is what restarts
// (the updater replaces that file too).
std::string own_program() {
  if (const char *image = std::getenv("APPIMAGE"); image && image[0] == '/') return image;
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";
  if (buf.size() > deleted.size() && buf.compare(buf.size() - deleted.size(), deleted.size(), deleted) == 0) {
    buf.resize(buf.size() - deleted.size());
  }
  return buf;
}

// Nothing of this process's descriptors (the display, the web processes' sockets) survives the exec.
void close_on_exec_all() {
  if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  if (DIR *d = ::opendir("/proc/self/fd")) {
    int own = ::dirfd(d);
    while (dirent *e = ::readdir(d)) {
      int fd = std::atoi(e->d_name);
      if (fd > 2 && fd != own) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::closedir(d);
  }
}

// Gives up the application's bus name and waits until the bus confirms it, so that the new process
// becomes the first instance instead of handing its launch to this one.
void release_instance_name(GtkApplication *app) {
  if (!app) return;
  GApplication *g = G_APPLICATION(app);
  const char *id = g_application_get_application_id(g);
  GDBusConnection *bus = g_application_get_dbus_connection(g);
  if (!id || !bus || g_application_get_is_remote(g)) return;
  GError *error = nullptr;
  GVariant *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                "ReleaseName", g_variant_new("(s)", id), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  if (reply) g_variant_unref(reply);
  if (error) {
    std::fprintf(stderr, "pernoka: the application name was not released: %s\n", error->message);
    g_error_free(error);
  }
}

} // namespace

void ExecRestart::restart() {
  std::string program = own_program();
  std::vector<std::string> args = own_arguments();
  if (program.empty() || args.empty()) {
    std::fprintf(stderr, "pernoka: restart impossible: the program file is unknown\n");
    return;
  }
  if (before_exec_) before_exec_();
  release_instance_name(app_);
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  close_on_exec_all();
  ::execv(program.c_str(), argv.data());
  std::fprintf(stderr, "pernoka: restart failed: %s\n", std::strerror(errno));
}

} // namespace pernoka
