/*
 * Keeps one JSON object in memory and writes it back to its file as a whole. A change updates the
 * data under the mutex, marks it dirty, then schedules a save and calls the listener with the
 * mutex released. Saving skips clean data. The timer id is outside the mutex: it is handled in
 * main-thread tasks and in the destructor.
 */
#include "json_store.h"

#include <cstdio>
#include <stdexcept>

#include "atomic_file.h"
#include "os_error.h"
#include "start_file.h"

namespace pernoka {
namespace fs = std::filesystem;

JsonStore::JsonStore(fs::path file, MainThread &main, unsigned autosave_ms)
    : file_(std::move(file)), main_(main), autosave_ms_(autosave_ms) {
  reload();
}

JsonStore::~JsonStore() {
  // The timer's callback uses this object, so it is cancelled first. flush then writes what is
  // unsaved without letting an exception leave the destructor.
  if (timer_) main_.cancel(timer_);
  flush();
}

void JsonStore::reload() {
  Json loaded = Json::object();
  std::optional<fs::path> damaged;
  StartFile file = read_start_file(file_, kStoreFileLimit);
  log_start_file_problem(file_, file);
  bool keep_aside = file.status == StartFileStatus::TooLarge;
  if (file.status == StartFileStatus::Read) {
    // The false argument makes a syntax error return a discarded value instead of throwing. Valid
    // JSON that is not an object, such as [1], is treated as damaged too.
    Json parsed = Json::parse(file.bytes, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
      loaded = std::move(parsed);
    } else {
      std::fprintf(stderr, "pernoka: %s повреждён; взяты значения по умолчанию\n", file_.c_str());
      keep_aside = true;
    }
  }
  if (keep_aside) {
    // Keep the damaged bytes for the user instead of overwriting them with the next save.
    fs::path aside = move_damaged_aside(file_);
    if (!aside.empty()) damaged = aside;
  }
  std::lock_guard lock(mutex_);
  // Replaces the data as a whole: unsaved changes are dropped and the listener is not called.
  data_ = std::move(loaded);
  dirty_ = false;
  damaged_ = damaged;
}

std::optional<Json> JsonStore::get(const std::string &key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  // A stored null is returned as a JSON null, so nullopt means that the key is absent.
  if (it == data_.end()) return std::nullopt;
  return *it;
}

bool JsonStore::has(const std::string &key) const {
  std::lock_guard lock(mutex_);
  return data_.contains(key);
}

void JsonStore::set(const std::string &key, Json value) {
  {
    std::lock_guard lock(mutex_);
    data_[key] = value;
    dirty_ = true;
  }
  changed(key, value);
}

bool JsonStore::erase(const std::string &key) {
  bool removed;
  {
    std::lock_guard lock(mutex_);
    removed = data_.erase(key) > 0;
    if (removed) dirty_ = true;
  }
  if (removed) changed(key, std::nullopt);
  return removed;
}

void JsonStore::clear() {
  // keys locks the mutex itself, so it is called before the lock below is taken.
  std::vector<std::string> gone = keys();
  {
    std::lock_guard lock(mutex_);
    data_ = Json::object();
    if (!gone.empty()) dirty_ = true;
  }
  for (const auto &k : gone) changed(k, std::nullopt);
}

std::vector<std::string> JsonStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto it = data_.begin(); it != data_.end(); ++it) out.push_back(it.key());
  return out;
}

Json JsonStore::entries() const {
  std::lock_guard lock(mutex_);
  Json out = Json::array();
  // The object {"a": 1} gives [["a", 1]].
  for (auto it = data_.begin(); it != data_.end(); ++it) out.push_back(Json::array({it.key(), it.value()}));
  return out;
}

std::size_t JsonStore::size() const {
  std::lock_guard lock(mutex_);
  return data_.size();
}

void JsonStore::changed(const std::string &key, const std::optional<Json> &value) {
  schedule_save();
  if (listener_) listener_(key, value);
}

void JsonStore::schedule_save() {
  if (autosave_ms_ == 0) return;
  // Debounce: the save happens autosave_ms after the last change.
  main_.post([this] {
    // With a delay of 500 ms, changes at 0 and 300 ms lead to one save at about 800 ms.
    if (timer_) main_.cancel(timer_);
    timer_ = main_.after(autosave_ms_, [this] {
      timer_ = 0;
      flush();
    });
  });
}

void JsonStore::save() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    if (!dirty_) return;
    text = data_.dump(2);
    // Cleared together with taking the text, so a change made during the write marks the data
    // dirty again and is not lost to the next save.
    dirty_ = false;
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  ec = write_atomically(file_, text);
  if (ec) {
    std::lock_guard lock(mutex_);
    // Marked again, so a later save retries instead of returning early.
    dirty_ = true;
    throw std::runtime_error(path_error(file_.string(), ec.value()));
  }
}

bool JsonStore::flush() noexcept {
  try {
    save();
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<fs::path> JsonStore::damaged_copy() const {
  std::lock_guard lock(mutex_);
  return damaged_;
}

} // namespace pernoka
