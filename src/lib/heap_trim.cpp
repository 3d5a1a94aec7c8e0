#include "heap_trim.h"

#include <malloc.h>

#include "host.h"
#include "task_pool.h"

namespace pernoka {

HeapTrim::HeapTrim(MainThread &main, TaskPool &pool, std::function<void()> trim, std::size_t threshold, unsigned quiet_ms)
    : main_(main),
      pool_(pool),
      trim_(trim ? std::move(trim) : std::function<void()>([] { malloc_trim(0); })),
      threshold_(threshold),
      quiet_ms_(quiet_ms) {}

void HeapTrim::passed(std::size_t bytes) {
  since_trim_ += bytes;
  if (since_trim_ < threshold_) return;
  // A large piece moves the trim later, so that it waits for the end of the burst, not its middle;
  // the small requests a page keeps making (a status, a listing check) don't hold it off.
  bool large = bytes >= kLargePiece;
  if (timer_ != 0 && !large) return;
  if (timer_ != 0) main_.cancel(timer_);
  timer_ = main_.after(quiet_ms_, [this] { fire(); });
}

void HeapTrim::fire() {
  timer_ = 0;
  since_trim_ = 0;
  pool_.spawn(trim_);
}

} // namespace pernoka
