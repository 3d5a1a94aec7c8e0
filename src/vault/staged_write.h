// A large vault file written in parts: the atomic write of vault_write_atomic split into steps, so
// that no single request carries the whole file. A write begins with the same checks and folder walk
// (the target's folder held open from then on), collects its parts in order in a temporary file
// beside the target, and at its finish is flushed, renamed over the target and the folder flushed,
// exactly as the one-request write does. Until the finish the target is untouched; a write that
// fails, is aborted, is left idle or whose root is no longer held ends with its temporary removed.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "lib/outcome.h"
#include "vault_root.h"
#include "vault_write.h"

namespace pernoka {

struct StagedLimits {
  std::size_t max_open = 8;                  // writes open at once
  std::size_t max_part = 16u << 20;          // bytes of one part
  std::chrono::milliseconds idle{120'000};   // a write with no request this long is dropped
};

// A temporary file of a write (".pernoka-{nanos}-{pid}-{n}.tmp") this old belongs to no write in
// progress: a write's file is touched by every part, and a write idle far shorter is dropped.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Whether a file name has the form of a write's temporary file.
bool is_write_temporary_name(const std::string &name);

class StagedWrites {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit StagedWrites(StagedLimits limits = {}, Clock clock = nullptr);
  ~StagedWrites(); // removes the temporary files of writes still open
  StagedWrites(const StagedWrites &) = delete;
  StagedWrites &operator=(const StagedWrites &) = delete;

  const StagedLimits &limits() const { return limits_; }

  // Checks the target below the root as vault_write_atomic does, creates its missing folders,
  // removes leftover temporaries of earlier writes from its folder and creates this write's own;
  // answers the write's handle (32 random hex digits).
  Outcome<std::string> begin(const HeldRoot &root, const std::filesystem::path &target, const WriteSeams *seams = nullptr);
  // Appends the bytes, which must start where the bytes written so far end. A failing part ends
  // the write.
  std::optional<std::string> part(const std::string &handle, const HeldRoot &root, std::uint64_t offset,
                                  std::span<const std::uint8_t> bytes);
  // With exactly `size` bytes written: flushes the file, gives it the permission bits of the
  // regular file it replaces, renames it over the target and flushes the folder. The write ends
  // either way.
  std::optional<std::string> finish(const std::string &handle, const HeldRoot &root, std::uint64_t size);
  // Ends the write and removes its temporary file; a handle that names no open write is no failure.
  void abort(const std::string &handle, const HeldRoot &root);
  // Ends the writes left idle past the limit and those whose root no role holds any more (another
  // vault was opened); answers how many ended.
  std::size_t sweep(const VaultRoot &roots);
  std::size_t open_count() const;

 private:
  struct Write;
  using Time = std::chrono::steady_clock::time_point;
  // The open write of the handle when it belongs to this opening of the root, else null.
  std::shared_ptr<Write> find(const std::string &handle, const HeldRoot &root) const;
  // Ends a write whose lock the caller holds: its file is closed and removed, its handle forgotten.
  void drop(const std::string &handle, Write &write);
  Time now() const { return clock_ ? clock_() : std::chrono::steady_clock::now(); }

  StagedLimits limits_;
  Clock clock_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Write>> writes_;
};

// "запись не начата или уже закончена: {handle}"
std::string unknown_write_text(const std::string &handle);

} // namespace pernoka
