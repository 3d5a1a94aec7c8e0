/*
 * Counts key presses and keeps the last 64 timed ones in a ring, so that a repeated delivery is
 * not counted twice.
 */
#include "key_tally.h"

namespace pernoka {

void KeyTally::press(std::uint32_t time, std::uint16_t keycode) {
  if (time != 0) {
    for (const Seen &seen : recent_) {
      if (seen.time == time && seen.keycode == keycode) return;
    }
    recent_[next_] = {time, keycode};
    next_ = (next_ + 1) % kRecent;
  }
  ++count_;
}

void KeyTally::reset() {
  recent_ = {};
  next_ = 0;
  count_ = 0;
}

} // namespace pernoka
