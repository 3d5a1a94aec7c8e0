#include "staged_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "lib/atomic_file.h"

namespace pernoka {
namespace fs = std::filesystem;

struct StagedWrites::Write {
  std::mutex mutex;
  std::shared_ptr<const Fd> root; // the opening of the root the write belongs to
  fs::path target;                // for the texts
  Fd folder;                      // the target's folder, opened and checked at the beginning
  std::string name;               // the target's name in it
  std::string temp;               // the temporary file's name in it
  Fd file;
  std::uint64_t written = 0;
  Time touched;
  bool ended = false;
};

namespace {

bool all_digits(const std::string &text, std::size_t from, std::size_t to) {
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// 16 bytes of the system's random source as hex; nothing when the source fails.
std::optional<std::string> random_handle() {
  unsigned char bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  std::string out;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    out += hex;
  }
  return out;
}

// Removes the write temporaries in the folder that are older than kStaleTemporaryAge: what a
// crash or a power cut left of earlier writes. Failures leave the file for the next time.
void remove_stale_temporaries(int folder) {
  int copy = ::dup(folder);
  if (copy < 0) return;
  DIR *dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return;
  }
  const auto oldest = std::chrono::system_clock::now() - kStaleTemporaryAge;
  const auto oldest_s = std::chrono::duration_cast<std::chrono::seconds>(oldest.time_since_epoch()).count();
  std::vector<std::string> stale;
  while (dirent *entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (!is_write_temporary_name(name)) continue;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtim.tv_sec < oldest_s) stale.push_back(std::move(name));
  }
  ::closedir(dir);
  for (const auto &name : stale) ::unlinkat(folder, name.c_str(), 0);
}

std::string failed_text(const fs::path &target, int err) { return target.string() + ": " + system_io_error(err).text; }

} // namespace

bool is_write_temporary_name(const std::string &name) {
  // ".pernoka-" digits "-" digits "-" digits ".tmp"
  static const std::string head = ".pernoka-", tail = ".tmp";
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::size_t end = name.size() - tail.size();
  const std::size_t first = name.find('-', head.size());
  if (first == std::string::npos || first >= end) return false;
  const std::size_t second = name.find('-', first + 1);
  if (second == std::string::npos || second >= end) return false;
  return all_digits(name, head.size(), first) && all_digits(name, first + 1, second) && all_digits(name, second + 1, end);
}

std::string unknown_write_text(const std::string &handle) { return "запись не начата или уже закончена: " + handle; }

StagedWrites::StagedWrites(StagedLimits limits, Clock clock) : limits_(limits), clock_(std::move(clock)) {}

StagedWrites::~StagedWrites() {
  std::map<std::string, std::shared_ptr<Write>> open;
  {
    std::lock_guard lock(mutex_);
    open.swap(writes_);
  }
  for (auto &[handle, write] : open) {
    std::lock_guard lock(write->mutex);
    write->ended = true;
    write->file = Fd();
    ::unlinkat(write->folder.get(), write->temp.c_str(), 0);
  }
}

std::size_t StagedWrites::open_count() const {
  std::lock_guard lock(mutex_);
  return writes_.size();
}

Outcome<std::string> StagedWrites::begin(const HeldRoot &root, const fs::path &target, const WriteSeams *seams) {
  const std::string too_many = "слишком много незаконченных записей: не больше " + std::to_string(limits_.max_open);
  if (open_count() >= limits_.max_open) return Outcome<std::string>::fail(too_many);

  auto write = std::make_shared<Write>();
  if (auto e = open_target_folder(root, target, write->folder, write->name, seams)) {
    return Outcome<std::string>::fail(target.string() + ": " + e->text);
  }
  remove_stale_temporaries(write->folder.get());
  auto handle = random_handle();
  if (!handle) return Outcome<std::string>::fail(failed_text(target, errno));
  write->root = root.folder;
  write->target = target;
  write->temp = temp_name();
  write->touched = now();
  // Created no more readable than the target: the bits of the file it replaces (or 0600 for a new
  // one) while the parts arrive; the finish sets the final bits.
  mode_t creation = 0600;
  struct stat existing {};
  if (::fstatat(write->folder.get(), write->name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode)) {
    creation = existing.st_mode & 0600;
  }
  write->file = Fd(::openat(write->folder.get(), write->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creation));
  if (!write->file) return Outcome<std::string>::fail(failed_text(target, errno));

  std::lock_guard lock(mutex_);
  if (writes_.size() >= limits_.max_open) {
    write->file = Fd();
    ::unlinkat(write->folder.get(), write->temp.c_str(), 0);
    return Outcome<std::string>::fail(too_many);
  }
  writes_.emplace(*handle, std::move(write));
  return Outcome<std::string>::ok(*handle);
}

std::shared_ptr<StagedWrites::Write> StagedWrites::find(const std::string &handle, const HeldRoot &root) const {
  std::lock_guard lock(mutex_);
  auto it = writes_.find(handle);
  if (it == writes_.end() || it->second->root != root.folder) return nullptr;
  return it->second;
}

void StagedWrites::drop(const std::string &handle, Write &write) {
  write.ended = true;
  write.file = Fd();
  ::unlinkat(write.folder.get(), write.temp.c_str(), 0);
  std::lock_guard lock(mutex_);
  auto it = writes_.find(handle);
  if (it != writes_.end() && it->second.get() == &write) writes_.erase(it);
}

std::optional<std::string> StagedWrites::part(const std::string &handle, const HeldRoot &root, std::uint64_t offset,
                                              std::span<const std::uint8_t> bytes) {
  auto write = find(handle, root);
  if (!write) return unknown_write_text(handle);
  std::lock_guard lock(write->mutex);
  if (write->ended) return unknown_write_text(handle);
  if (bytes.size() > limits_.max_part) {
    drop(handle, *write);
    return "часть записи больше " + std::to_string(limits_.max_part) + " байт: " + std::to_string(bytes.size());
  }
  if (offset != write->written) {
    drop(handle, *write);
    return "часть записи не на своём месте: смещение " + std::to_string(offset) + ", записано " + std::to_string(write->written);
  }
  if (auto moved = check_folder_inside(root, write->folder.get())) {
    drop(handle, *write);
    return write->target.string() + ": " + moved->text;
  }
  const std::uint8_t *p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(write->file.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      drop(handle, *write);
      return failed_text(write->target, err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  write->written += bytes.size();
  write->touched = now();
  return std::nullopt;
}

std::optional<std::string> StagedWrites::finish(const std::string &handle, const HeldRoot &root, std::uint64_t size) {
  auto write = find(handle, root);
  if (!write) return unknown_write_text(handle);
  std::lock_guard lock(write->mutex);
  if (write->ended) return unknown_write_text(handle);
  if (size != write->written) {
    drop(handle, *write);
    return "запись не закончена: записано " + std::to_string(write->written) + " байт из " + std::to_string(size);
  }
  const int folder = write->folder.get();
  // The root and the folder are checked again, as the one-request write checks them: the root may
  // have been swapped, or the folder moved out of it, since the write began.
  if (auto moved = check_folder_inside(root, folder)) {
    drop(handle, *write);
    return write->target.string() + ": " + moved->text;
  }
  // The replaced file keeps its permission bits, as with the one-request write; a new one gets the
  // process's usual bits.
  struct stat before {};
  mode_t mode = usual_file_mode();
  if (::fstatat(folder, write->name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(before.st_mode)) {
    mode = before.st_mode & 07777;
  }
  if (::fchmod(write->file.get(), mode) != 0) {
    const int err = errno;
    drop(handle, *write);
    return failed_text(write->target, err);
  }
  if (::fsync(write->file.get()) != 0) {
    const int err = errno;
    drop(handle, *write);
    return failed_text(write->target, err);
  }
  const int closed = ::close(write->file.release());
  if (closed != 0 || ::renameat(folder, write->temp.c_str(), folder, write->name.c_str()) != 0) {
    const int err = errno;
    drop(handle, *write);
    return failed_text(write->target, err);
  }
  // The new content is in place; the write ends whatever the folder's flush answers.
  write->ended = true;
  {
    std::lock_guard map_lock(mutex_);
    writes_.erase(handle);
  }
  // A folder that cannot be flushed still says the write is not safe.
  if (::fsync(folder) != 0 && errno != EINVAL) return failed_text(write->target, errno);
  return std::nullopt;
}

void StagedWrites::abort(const std::string &handle, const HeldRoot &root) {
  auto write = find(handle, root);
  if (!write) return;
  std::lock_guard lock(write->mutex);
  if (!write->ended) drop(handle, *write);
}

std::size_t StagedWrites::sweep(const VaultRoot &roots) {
  std::vector<std::pair<std::string, std::shared_ptr<Write>>> open;
  {
    std::lock_guard lock(mutex_);
    open.assign(writes_.begin(), writes_.end());
  }
  const Time at = now();
  std::size_t ended = 0;
  for (auto &[handle, write] : open) {
    // A write busy with a part is not idle.
    std::unique_lock lock(write->mutex, std::try_to_lock);
    if (!lock.owns_lock() || write->ended) continue;
    if (at - write->touched < limits_.idle && roots.holds(write->root)) continue;
    drop(handle, *write);
    ++ended;
  }
  return ended;
}

} // namespace pernoka
