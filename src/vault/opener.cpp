#include "opener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "checked_folder.h"
#include "fd.h"
#include "fs_facility.h"
#include "lib/args.h"
#include "lib/os_error.h"
#include "lib/utf8.h"
#include "path_rules.h"

namespace pernoka {
namespace fs = std::filesystem;
namespace {

// Names the desktop would run rather than show.
constexpr std::array kRunnableExtensions = {
    ".desktop", ".sh",  ".bash", ".zsh", ".csh", ".ksh", ".fish", ".command", ".run", ".bin", ".appimage",
    ".exe",     ".msi", ".bat",  ".cmd", ".com", ".ps1", ".vbs",  ".py",      ".pyw", ".pl",  ".rb",
    ".php",     ".jar", ".deb",  ".rpm", ".flatpakref", ".flatpak", ".snap", ".so",  ".elf", ".out",
};

bool runnable_name(const fs::path &file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return std::find(kRunnableExtensions.begin(), kRunnableExtensions.end(), std::string_view(ext)) != kRunnableExtensions.end();
}

// Programs and scripts by their first bytes: "#!", ELF, a DOS/Windows program, or a desktop entry.
bool runnable_content(std::string_view head) {
  auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };
  if (starts("#!") || starts("\x7f" "ELF") || starts("MZ")) return true;
  return head.find("[Desktop Entry]") != std::string_view::npos;
}

std::string refusal(const std::string &path) { return path + ": программы и сценарии не открываются из приложения"; }

} // namespace

std::string url_refusal_text(const std::string &url) { return "ссылка не разрешена: " + url; }

Outcome<fs::path> openable_file(const VaultRoot &grants, const std::string &path) {
  using R = Outcome<fs::path>;
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return R::fail(outside_grants_text(path));
  // The grant first, on the path as given and on the place it really names, before anything is
  // opened: a file outside the folders is refused the same whether it exists or not, so the page
  // cannot probe the disk, and nothing outside is ever opened.
  if (!grants.grants(fs::path(path).lexically_normal())) return R::fail(outside_grants_text(path));
  int err = 0;
  auto place = resolve_existing_prefix(path, &err);
  if (!place || !grants.grants(*place)) return R::fail(outside_grants_text(path));
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return R::fail(path_error(path, errno));
  // And again on what was opened, in case a link was swapped in meanwhile.
  auto real = fd_real_path(fd.get(), &err);
  if (!real) return R::fail(path_error(path, err));
  if (!grants.grants(*real)) return R::fail(outside_grants_text(path));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return R::fail(path_error(path, errno));
  if (!S_ISREG(st.st_mode)) return R::fail(path + ": это не файл");
  if (runnable_name(*real) || runnable_name(path)) return R::fail(refusal(path));
  char head[4096];
  ssize_t n = ::pread(fd.get(), head, sizeof head, 0);
  if (n < 0) return R::fail(path_error(path, errno));
  if (runnable_content(std::string_view(head, static_cast<std::size_t>(n)))) return R::fail(refusal(path));
  return R::ok(std::move(*real));
}

void install_opener_facility(Facilities &f, const GrantTable &grants, Opener &opener) {
  const GrantTable *table = &grants;
  Opener *o = &opener;
  f.add("plugin:opener|open_url", RunMode::Task, [table, o](const Request &r, Host &host) {
    std::string url = arg_text(r, "url");
    if (!table->opener_url_allowed(url)) return Answer::fail(url_refusal_text(url));
    auto failed = host.main.call([o, &url] { return o->open_uri(url); });
    if (failed) return Answer::fail(url + ": " + *failed);
    return Answer::null();
  });
  f.add("plugin:opener|open_path", RunMode::Task, [o](const Request &r, Host &host) {
    std::string path = arg_text(r, "path");
    auto file = openable_file(host.vault, path);
    if (!file) return Answer::fail(lossy_utf8(file.error));
    fs::path target = *file.value;
    auto failed = host.main.call([o, &target] { return o->open_file(target); });
    if (failed) return Answer::fail(path + ": " + *failed);
    return Answer::null();
  });
}

} // namespace pernoka
