// How many key presses the page has been handed since it loaded, so that a flush before the window
// closes can wait for the ones still on their way: the web view hands the page one key at a time,
// each once the page has answered the last, while a click (the window's close control) overtakes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pernoka {

class KeyTally {
 public:
  // A press that reached the view. The view hands a press the page left unhandled back to the toolkit,
  // which brings it to the view a second time: a press with the time and key of one of the last ones
  // counted is that same press. A press without a time (made up by a program) always counts.
  void press(std::uint32_t time, std::uint16_t keycode);
  // A new page: nothing handed to it yet.
  void reset();
  std::uint64_t count() const { return count_; }

 private:
  struct Seen {
    std::uint32_t time = 0;
    std::uint16_t keycode = 0;
  };
  static constexpr std::size_t kRecent = 64;
  std::array<Seen, kRecent> recent_{};
  std::size_t next_ = 0;
  std::uint64_t count_ = 0;
};

} // namespace pernoka
