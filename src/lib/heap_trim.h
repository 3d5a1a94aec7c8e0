// Hands the host's freed heap back to the system once a burst of large bridge traffic is over.
//
// Opening a large vault, writing its snapshot or importing moves many MiB through the bridge in
// request bodies and answers. The C library keeps what those buffers freed in its arenas (one per
// thread that allocated), so the host's resident memory stays at the burst's peak long after. Once
// enough bytes have passed and no large piece has come for a while, the arenas are trimmed on a
// worker, off the main thread. Small traffic (a save, a settings read) never leads to a trim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace pernoka {

class MainThread;
class TaskPool;

class HeapTrim {
 public:
  // Bytes that must pass before a trim is worth it, and the quiet time after the last of them.
  static constexpr std::size_t kDefaultThreshold = 8u << 20;
  static constexpr unsigned kDefaultQuietMs = 3000;
  // Pieces of this size or more belong to the burst and move the trim after them.
  static constexpr std::size_t kLargePiece = 64u << 10;

  // `trim` runs on a worker of `pool`; by default it is the C library's own trim.
  HeapTrim(MainThread &main, TaskPool &pool, std::function<void()> trim = {}, std::size_t threshold = kDefaultThreshold,
           unsigned quiet_ms = kDefaultQuietMs);
  HeapTrim(const HeapTrim &) = delete;
  HeapTrim &operator=(const HeapTrim &) = delete;

  // Counts bytes of a request body or an answer; call on the main thread.
  void passed(std::size_t bytes);

 private:
  void fire();

  MainThread &main_;
  TaskPool &pool_;
  std::function<void()> trim_;
  std::size_t threshold_;
  unsigned quiet_ms_;
  std::size_t since_trim_ = 0;
  std::uint64_t timer_ = 0;
};

} // namespace pernoka
