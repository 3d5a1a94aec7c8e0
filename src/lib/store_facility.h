// The preference store facility of the page ("plugin:store|…"): files by name in the app data
// folder, each loaded once and kept for the life of the process.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "facilities.h"
#include "json_store.h"

namespace pernoka {

class StoreRegistry {
 public:
  explicit StoreRegistry(Host &host) : host_(host) {}
  ~StoreRegistry();

  // Loads (once) the store of a plain file name below the data folder; answers its id.
  // Names with a folder part, "." or ".." are refused: the page picks a file, not a place.
  std::uint64_t load(const std::string &name);
  std::shared_ptr<JsonStore> find(std::uint64_t rid) const;
  std::shared_ptr<JsonStore> by_name(const std::string &name) const;
  // Saves every store (on exit).
  void flush_all();

 private:
  Host &host_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<JsonStore>> stores_;
  std::map<std::string, std::uint64_t> names_;
  std::uint64_t next_ = 1;
};

void install_store_facility(Facilities &facilities, StoreRegistry &stores);

} // namespace pernoka
