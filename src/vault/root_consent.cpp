/*
 * Decides whether a canonical folder may become a root, from two lists under one mutex: picked_,
 * held in memory for this run, and kept_, mirrored to a JSON file when one is set. That file is
 * read lazily, on the first call that needs kept_, and accepted rewrites it whole when the list
 * changes. Matching goes by path components, so callers must pass canonical paths.
 */
#include "root_consent.h"

#include <algorithm>
#include <cstdio>

#include "lib/atomic_file.h"
#include "lib/request.h"
#include "lib/start_file.h"
#include "lib/utf8.h"
#include "path_rules.h"

namespace pernoka {
namespace fs = std::filesystem;

namespace {
constexpr std::uint64_t kRootsFileLimit = 1 << 20;
}

std::string unchosen_root_text(const fs::path &canonical) {
  return canonical.string() + " — эту папку не выбирали в диалоге; выберите её ещё раз";
}

// Forgets the roots of the former file, so the next use loads the new one; folders picked this run
// stay.
void RootConsent::keep_in(fs::path file) {
  std::lock_guard lock(mutex_);
  file_ = std::move(file);
  loaded_ = false;
  kept_.clear();
}

void RootConsent::picked(const std::string &folder) {
  auto canonical = canonical_path(folder, nullptr);
  if (!canonical) return;
  std::lock_guard lock(mutex_);
  picked_.insert(*canonical);
}

// The caller holds mutex_. loaded_ is set before reading, so a damaged file is not parsed and
// reported again on every call.
void RootConsent::load_locked() const {
  if (loaded_) return;
  loaded_ = true;
  if (!file_) return;
  StartFile read = read_start_file(*file_, kRootsFileLimit);
  log_start_file_problem(*file_, read);
  if (read.status != StartFileStatus::Read) return;
  Json roots = Json::parse(read.bytes, nullptr, false);
  if (!roots.is_array()) {
    std::fprintf(stderr, "pernoka: %s повреждён; открытые раньше папки нужно выбрать заново\n", file_->c_str());
    return;
  }
  for (const Json &root : roots) {
    if (!root.is_string()) continue;
    // Kept as canonical paths; one that moved or went away since is dropped.
    if (auto canonical = canonical_path(root.get<std::string>(), nullptr)) kept_.push_back(*canonical);
  }
}

bool RootConsent::allows(const fs::path &canonical) const {
  std::lock_guard lock(mutex_);
  for (const auto &folder : picked_)
    if (is_within(canonical, folder)) return true;
  load_locked();
  for (const auto &folder : kept_)
    if (is_within(canonical, folder)) return true;
  return false;
}

void RootConsent::accepted(const fs::path &canonical) {
  std::lock_guard lock(mutex_);
  // Loaded before the change, or the rewrite below would lose the roots already in the file.
  load_locked();
  if (!kept_.empty() && kept_.back() == canonical) return; // the vault opened again at a start: kept already
  // A known root moves to the newest end: [A, B, C] with A accepted becomes [B, C, A].
  kept_.erase(std::remove(kept_.begin(), kept_.end(), canonical), kept_.end());
  kept_.push_back(canonical);
  if (kept_.size() > kKeptRootsLimit) kept_.erase(kept_.begin(), kept_.end() - kKeptRootsLimit);
  if (!file_) return;
  Json roots = Json::array();
  for (const auto &root : kept_) {
    // JSON holds UTF-8 text only: a folder whose name is not UTF-8 lasts this run only.
    if (is_valid_utf8(root.string())) roots.push_back(root.string());
  }
  std::error_code ec;
  fs::create_directories(file_->parent_path(), ec);
  // A failed save is only logged; the root still counts for this run.
  if (auto failed = write_atomically(*file_, roots.dump(1), 0600)) {
    std::fprintf(stderr, "pernoka: %s не записан: %s\n", file_->c_str(), failed.message().c_str());
  }
}

} // namespace pernoka
