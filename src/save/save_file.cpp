#include "save_file.h"

#include <cerrno>
#include <future>
#include <mutex>
#include <sys/stat.h>

#include "lib/atomic_file.h"
#include "lib/os_error.h"
#include "lib/path_header.h"

namespace pernoka {
namespace {

std::mutex g_mutex;
std::shared_ptr<SaveDialog> g_dialog;

} // namespace

std::optional<std::string> save_extension(const std::string &name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  return name.substr(dot + 1);
}

std::string save_base_name(const std::string &name) {
  auto slash = name.rfind('/');
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return (base == "." || base == "..") ? std::string() : base;
}

SaveDialogSettings save_dialog_settings(const std::string &decoded_name) {
  SaveDialogSettings s;
  s.default_name = save_base_name(decoded_name);
  s.extension = save_extension(s.default_name);
  return s;
}

std::optional<std::string> write_saved_file(const std::string &path, const Bytes &bytes) {
  std::filesystem::path target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    auto resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat before;
  std::optional<unsigned> mode;
  if (::stat(target.c_str(), &before) == 0) mode = before.st_mode & 07777;
  ec = write_atomically(target, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), mode);
  if (ec) return path_error(path, ec.value());
  return std::nullopt;
}

Answer save_file(const Request &r, Host &host, SaveDialog &dialog) {
  auto name = path_header(r, kSaveNameHeader);
  if (!name) return Answer::fail(name.error);
  if (!r.raw) return Answer::fail("тело запроса должно быть бинарным");
  const SaveDialogSettings settings = save_dialog_settings(*name.value);

  auto reply = std::make_shared<std::promise<std::optional<std::string>>>();
  auto chosen_future = reply->get_future();
  host.main.post([&dialog, settings, reply] {
    dialog.ask(settings, [reply](std::optional<std::string> chosen) { reply->set_value(std::move(chosen)); });
  });
  std::optional<std::string> chosen = chosen_future.get();
  if (!chosen) return Answer::of(false);
  if (chosen->empty() || (*chosen)[0] != '/') return Answer::fail("некорректный путь: " + *chosen);
  if (auto error = write_saved_file(*chosen, r.body)) return Answer::fail(*error);
  return Answer::of(true);
}

void install_save_dialog(std::shared_ptr<SaveDialog> dialog) {
  std::lock_guard lock(g_mutex);
  g_dialog = std::move(dialog);
}

Answer save_file_command(const Request &r, Host &host) {
  std::shared_ptr<SaveDialog> dialog;
  {
    std::lock_guard lock(g_mutex);
    dialog = g_dialog;
  }
  if (!dialog) return Answer::fail("диалог сохранения недоступен в этой сборке");
  return save_file(r, host, *dialog);
}

} // namespace pernoka
