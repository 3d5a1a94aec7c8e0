/*
 * Asks the user where to put a request's raw body and writes it there. save_file checks the name
 * header and the body first, then gives the dialog its settings; the reply either ends the request
 * or passes the path to a pool worker, which writes the file and answers. The one mutex guards
 * both the installed dialog and the remembered folder, because a worker sets that folder while
 * later requests read it.
 */
#include "save_file.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

#include "lib/atomic_file.h"
#include "lib/os_error.h"
#include "lib/path_header.h"
#include "lib/task_pool.h"

namespace pernoka {
namespace {

std::mutex g_mutex;
std::shared_ptr<SaveDialog> g_dialog;
std::optional<std::string> g_last_folder; // of the last file saved in this run

} // namespace

// For "a.tar.gz" the last dot is at 5 and the result is "gz"; for "notes." the dot at 5 plus 1
// equals the size 6, so there is none.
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
  // Taken from the base name, so a dot in a folder part such as "v1.2/readme" yields no extension.
  s.extension = save_extension(s.default_name);
  std::lock_guard lock(g_mutex);
  s.start_folder = g_last_folder;
  return s;
}

std::optional<std::string> refused_save_name(const std::string &decoded_name) {
  // The bytes are read as unsigned: where char is signed, the UTF-8 bytes of a Cyrillic name would
  // be negative and fall below 0x20.
  for (unsigned char c : decoded_name) {
    if (c < 0x20 || c == 0x7F) return "недопустимое имя файла: " + decoded_name;
  }
  return std::nullopt;
}

std::optional<std::string> write_saved_file(const std::string &path, const Bytes &bytes) {
  std::filesystem::path target = path;
  std::error_code ec;
  // The link is resolved first because a rename onto the link's own path would replace the link
  // and leave its target untouched.
  if (std::filesystem::is_symlink(target, ec)) {
    auto resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved;
  }
  struct stat before;
  std::optional<unsigned> mode;
  // The mask drops the file type bits and keeps the permission bits; for a new file stat fails and
  // mode stays empty.
  if (::stat(target.c_str(), &before) == 0) mode = before.st_mode & 07777;
  ec = write_atomically(target, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()), mode);
  if (ec) return path_error(path, ec.value());
  return std::nullopt;
}

void save_file(std::shared_ptr<const Request> r, Host &host, SaveDialog &dialog, Responder respond) {
  auto name = path_header(*r, kSaveNameHeader);
  if (!name) return respond(Answer::fail(name.error));
  if (auto refused = refused_save_name(*name.value)) return respond(Answer::fail(*refused));
  if (!r->raw) return respond(Answer::fail("тело запроса должно быть бинарным"));
  const SaveDialogSettings settings = save_dialog_settings(*name.value);
  // Asked on the main thread, where this starts; the answer continues the work, and only the
  // write itself takes a worker of the pool.
  dialog.ask(settings, [r, &host, respond](std::optional<std::string> chosen) {
    if (!chosen) return respond(Answer::of(false));
    if (chosen->empty() || (*chosen)[0] != '/') return respond(Answer::fail("некорректный путь: " + *chosen));
    // The captured r keeps the body alive until the worker has written it, however long the dialog
    // stayed open.
    host.pool.spawn([r, path = *chosen, respond] {
      if (auto error = write_saved_file(path, r->body)) return respond(Answer::fail(*error));
      {
        // The next save dialog starts where this file went.
        std::lock_guard lock(g_mutex);
        g_last_folder = std::filesystem::path(path).parent_path().string();
      }
      respond(Answer::of(true));
    });
  });
}

void install_save_dialog(std::shared_ptr<SaveDialog> dialog) {
  std::lock_guard lock(g_mutex);
  g_dialog = std::move(dialog);
}

void save_file_command(std::shared_ptr<const Request> r, Host &host, Responder respond) {
  std::shared_ptr<SaveDialog> dialog;
  {
    // Held only for the copy: save_file takes the same non-recursive mutex again through
    // save_dialog_settings and would deadlock if it were still locked.
    std::lock_guard lock(g_mutex);
    dialog = g_dialog;
  }
  if (!dialog) return respond(Answer::fail("диалог сохранения недоступен в этой сборке"));
  // The dialog lives as long as the process: installed once at start-up and never replaced.
  save_file(std::move(r), host, *dialog, std::move(respond));
}

} // namespace pernoka
