// The page's file-system facility ("plugin:fs|…"): reads, listings, folders, renames and removals
// of absolute paths, only inside the folders granted now (the vault's and the sync copy's roots
// with their service folders). Containment is checked on the real place of every operation: links
// that stay inside are followed, links that lead out are refused, and removals never follow links.
#pragma once

#include <string>

#include "lib/facilities.h"

namespace pernoka {

void install_fs_facility(Facilities &facilities);

// "{path}: путь вне открытых каталогов"
std::string outside_grants_text(const std::string &path);

} // namespace pernoka
