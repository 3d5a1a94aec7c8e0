// A JSON key-value file (the preference store "prefs.json"): saved 300 ms after the last change
// and on exit, always written atomically; a damaged or oversized file is renamed aside and read as
// empty, and one that is not a regular file (a FIFO, a device) is never read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host.h"

namespace pernoka {

// The largest store file read at start; a larger one is moved aside unread.
inline constexpr std::uint64_t kStoreFileLimit = 16 * 1024 * 1024;

class JsonStore {
 public:
  using ChangeListener = std::function<void(const std::string &key, const std::optional<Json> &value)>;

  JsonStore(std::filesystem::path file, MainThread &main, unsigned autosave_ms = 300);
  ~JsonStore();

  const std::filesystem::path &file() const { return file_; }
  void on_change(ChangeListener listener) { listener_ = std::move(listener); }

  // Reads the file again; a missing file is empty, a damaged one is moved aside first.
  void reload();
  std::optional<Json> get(const std::string &key) const; // nullopt: absent (a stored null is a value)
  bool has(const std::string &key) const;
  void set(const std::string &key, Json value);
  bool erase(const std::string &key);
  void clear();
  std::vector<std::string> keys() const;
  Json entries() const; // [[key, value], …]
  std::size_t size() const;

  // Writes now when anything changed since the last save; throws the write's error text.
  void save();
  // Saves when dirty, swallowing failures (for exit paths); answers whether it is clean now.
  bool flush() noexcept;
  // The name a damaged file was moved to on the last load, if any.
  std::optional<std::filesystem::path> damaged_copy() const;

 private:
  void changed(const std::string &key, const std::optional<Json> &value);
  void schedule_save();

  std::filesystem::path file_;
  MainThread &main_;
  unsigned autosave_ms_;
  mutable std::mutex mutex_;
  Json data_ = Json::object();
  bool dirty_ = false;
  std::uint64_t timer_ = 0;
  std::optional<std::filesystem::path> damaged_;
  ChangeListener listener_;
};

} // namespace pernoka
