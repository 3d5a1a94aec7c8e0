// Which folders the page may make a vault or copy root: only those the user chose. A folder picked
// in the host's folder dialog during this run counts, and so does one accepted as a root before
// (kept in the host's own file in its configuration folder, which the page can neither write nor
// grant itself). A folder below one of those counts too. Whatever the road, the folders that hold
// the user's and the desktop's own settings are refused (see refused_root_text).
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pernoka {

// The roots kept at most; the oldest accepted go first.
inline constexpr std::size_t kKeptRootsLimit = 64;

class RootConsent {
 public:
  static constexpr const char *kFileName = "roots.json";

  // Where the accepted roots are kept between runs; without a file they last this run only.
  void keep_in(std::filesystem::path file);
  // A folder the user picked in the host's folder dialog; canonicalised here.
  void picked(const std::string &folder);
  // Whether the canonical folder is, or lies below, one picked this run or accepted before.
  bool allows(const std::filesystem::path &canonical) const;
  // A root just accepted: kept, so that a later run may open it again.
  void accepted(const std::filesystem::path &canonical);

 private:
  void load_locked() const;
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
  std::set<std::filesystem::path> picked_;
  mutable bool loaded_ = false;
  mutable std::vector<std::filesystem::path> kept_; // oldest first
};

// "{path} — эту папку не выбирали в диалоге; выберите её ещё раз"
std::string unchosen_root_text(const std::filesystem::path &canonical);

} // namespace pernoka
