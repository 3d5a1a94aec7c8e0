#include "import_source.h"

#include <memory>

#include "lib/args.h"
#include "lib/task_pool.h"
#include "lib/utf8.h"
#include "vault_commands.h"

namespace pernoka {

Outcome<std::string> choose_import_source(VaultRoot &state, const std::string &folder) {
  // Whatever happens, the source picked before is no longer readable.
  state.set_import_source(std::nullopt);
  auto canonical = canonical_folder(folder);
  if (!canonical) return Outcome<std::string>::fail(lossy_utf8(canonical.error));
  if (auto refused = refused_root_text(*canonical.value)) return Outcome<std::string>::fail(lossy_utf8(*refused));
  state.set_import_source(*canonical.value);
  return Outcome<std::string>::ok(lossy_utf8(canonical.value->string()));
}

void install_import_source_facility(Facilities &f, Dialogs &dialogs) {
  Dialogs *d = &dialogs;
  // Started on the main thread and answered from the dialog's own answer; the folder is looked at
  // on the pool, since resolving it may wait for a slow disk.
  f.add_later(kOpenImportFolder, [d](std::shared_ptr<const Request> r, Host &host, Responder respond) {
    OpenDialogOptions options;
    options.title = arg_optional_text(*r, "title");
    options.directory = true;
    Host *h = &host;
    d->open(options, [h, respond](std::vector<std::string> paths) {
      if (paths.empty()) {
        h->vault.set_import_source(std::nullopt);
        respond(Answer::null());
        return;
      }
      std::string folder = paths.front();
      h->pool.spawn([h, respond, folder] {
        auto chosen = choose_import_source(h->vault, folder);
        respond(chosen ? Answer::of(*chosen.value) : Answer::fail(chosen.error));
      });
    });
  });
}

} // namespace pernoka
