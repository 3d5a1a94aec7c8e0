// The folder an import reads from: "plugin:dialog|open_import_folder" {title?} shows the folder
// dialog, and the folder the user picks there becomes the import's source, which the file-system
// facility then reads (read_tree, read_files, stat…) but never changes, and which the asset scheme
// and the opener never serve. It answers the folder's canonical path, or null when the dialog was
// cancelled. One source at a time: a new pick replaces it and a cancelled one ends it. A folder
// refused as a vault root (a system folder, the home folder itself, the settings folders, a folder
// above them) is refused as a source too, with the same text, and nothing becomes readable.
#pragma once

#include <string>

#include "lib/dialogs.h"
#include "lib/facilities.h"
#include "lib/outcome.h"
#include "vault_root.h"

namespace pernoka {

inline constexpr const char *kOpenImportFolder = "plugin:dialog|open_import_folder";

// Makes the picked folder the import's source; answers its canonical path, or the refusal.
Outcome<std::string> choose_import_source(VaultRoot &state, const std::string &folder);

void install_import_source_facility(Facilities &facilities, Dialogs &dialogs);

} // namespace pernoka
