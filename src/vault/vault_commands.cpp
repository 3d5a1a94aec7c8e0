#include "vault_commands.h"

#include <sys/stat.h>

#include "lib/args.h"
#include "lib/os_error.h"
#include "lib/path_header.h"
#include "lib/utf8.h"
#include "batch_write_commands.h"
#include "path_rules.h"
#include "staged_write_commands.h"
#include "vault_write.h"

namespace pernoka {
namespace fs = std::filesystem;

Outcome<fs::path> canonical_folder(const std::string &folder) {
  int err = 0;
  auto canonical = canonical_path(folder, &err);
  if (!canonical) return Outcome<fs::path>::fail("не удалось открыть каталог " + folder + ": " + os_error_text(err));
  struct stat st {};
  if (::stat(canonical->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Outcome<fs::path>::fail(canonical->string() + " — не каталог");
  }
  return Outcome<fs::path>::ok(std::move(*canonical));
}

namespace {

// Texts that reach the page are UTF-8; disk paths are any bytes.
Answer refuse(const std::string &text) { return Answer::fail(lossy_utf8(text)); }

// A folder the page names, made a root: canonical, a directory, not one refused as a root, one the
// user chose (picked in the folder dialog, or accepted as a root before), and held open from now
// on; kept as chosen for the next runs.
Outcome<HeldRoot> hold_root(VaultRoot &state, const std::string &folder) {
  auto canonical = canonical_folder(folder);
  if (!canonical) return Outcome<HeldRoot>::fail(canonical.error);
  if (auto refused = refused_root_text(*canonical.value)) return Outcome<HeldRoot>::fail(*refused);
  if (!state.consent.allows(*canonical.value)) return Outcome<HeldRoot>::fail(unchosen_root_text(*canonical.value));
  HeldRoot held;
  if (int err = open_held_root(*canonical.value, held)) {
    return Outcome<HeldRoot>::fail("не удалось открыть каталог " + folder + ": " + os_error_text(err));
  }
  state.consent.accepted(held.path);
  return Outcome<HeldRoot>::ok(std::move(held));
}

} // namespace

Outcome<std::string> open_vault_root(VaultRoot &state, const std::string &folder) {
  auto root = hold_root(state, folder);
  if (!root) return Outcome<std::string>::fail(root.error);
  std::string text = lossy_utf8(root.value->path.string());
  state.set(std::move(*root.value));
  return Outcome<std::string>::ok(std::move(text));
}

std::optional<fs::path> vault_root_path(const VaultRoot &state) { return state.get(); }

std::optional<std::string> current_vault_root(const VaultRoot &state) {
  auto root = vault_root_path(state);
  if (!root) return std::nullopt;
  return lossy_utf8(root->string());
}

Answer vault_open_command(const Request &r, Host &host) {
  auto opened = open_vault_root(host.vault, arg_text(r, "path"));
  if (!opened) return refuse(opened.error);
  return Answer::of(*opened.value);
}

Answer vault_root_command(const Request &, Host &host) {
  auto root = current_vault_root(host.vault);
  return root ? Answer::of(*root) : Answer::null();
}

Outcome<HeldRoot> write_root(const Request &r, Host &host) {
  if (r.header(kVaultRootHeader)) {
    auto named = path_header(r, kVaultRootHeader);
    if (!named) return Outcome<HeldRoot>::fail(named.error);
    auto root = host.vault.root_named(*named.value);
    if (!root) return Outcome<HeldRoot>::fail("каталог не открыт для записи: " + *named.value);
    return Outcome<HeldRoot>::ok(std::move(*root));
  }
  auto root = host.vault.held();
  if (!root) return Outcome<HeldRoot>::fail("vault не открыт");
  return Outcome<HeldRoot>::ok(std::move(*root));
}

Answer vault_write_atomic_command(const Request &r, Host &host) {
  auto relative = path_header(r, kVaultPathHeader);
  if (!relative) return refuse(relative.error);
  if (!r.raw) return refuse("тело запроса должно быть бинарным");

  auto root = write_root(r, host);
  if (!root) return refuse(root.error);

  auto target = resolve_in_vault(root.value->path, *relative.value);
  if (!target) return refuse(target.error);
  std::optional<WrittenFile> written;
  if (auto failed = write_file_atomically(*root.value, *target.value, r.body, nullptr, &written)) {
    return refuse(target.value->string() + ": " + failed->text);
  }
  // The new file's size and time, so the page need not ask for them again.
  if (!written) return Answer::null();
  return Answer::of(Json{{"size", written->size}, {"mtime", written->mtime_ms ? Json(*written->mtime_ms) : Json(nullptr)}});
}

Answer vault_grant_root_command(const Request &r, Host &host) {
  auto folder = arg_optional_text(r, "path");
  if (!folder) {
    arg_value(r, "path"); // a missing key is an argument error; null ends the role
    host.vault.set_copy_root(std::nullopt);
    return Answer::null();
  }
  auto root = hold_root(host.vault, *folder);
  if (!root) return refuse(root.error);
  std::string text = lossy_utf8(root.value->path.string());
  host.vault.set_copy_root(std::move(*root.value));
  return Answer::of(std::move(text));
}

Answer vault_copy_root_command(const Request &, Host &host) {
  // Held from the grant on for as long as the host runs: a page loaded again in the same window
  // finds its copy here, while a new run of the program holds none until the user picks it again.
  auto root = host.vault.copy_root();
  return root ? Answer::of(lossy_utf8(root->string())) : Answer::null();
}

void install_vault_commands(Dispatcher &d) {
  // On the pool: a write flushes to disk, an open canonicalises a folder that may be slow to reach.
  d.add("vault_open", RunMode::Task, vault_open_command);
  d.add("vault_root", RunMode::Task, vault_root_command);
  d.add("vault_write_atomic", RunMode::Task, vault_write_atomic_command);
  d.add("vault_grant_root", RunMode::Task, vault_grant_root_command); // the sync copy's second root
  d.add("vault_copy_root", RunMode::Task, vault_copy_root_command);
  install_staged_write_commands(d, std::make_shared<StagedWrites>()); // large files in parts
  install_batch_write_command(d); // many files in one request
  d.require_args("vault_open", {{"path", ArgType::Text}});
}

} // namespace pernoka
