/*
 * Keeps window geometry in one JSON object keyed by window label, and adapts a saved geometry to
 * the screens present now. Both restore and save start from read_all, which answers an empty
 * object when the file cannot be used, so they need no error path of their own. A save changes the
 * parsed object and rewrites the whole file, which carries over other windows' entries.
 * fit_to_work_area touches no file and works on values alone.
 */
#include "window_state.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "start_file.h"

namespace pernoka {
namespace {

nlohmann::json read_all(const std::filesystem::path &file) {
  StartFile read = read_start_file(file, kWindowStateFileLimit);
  log_start_file_problem(file, read);
  if (read.status == StartFileStatus::TooLarge) move_damaged_aside(file);
  if (read.status != StartFileStatus::Read) return nlohmann::json::object();
  // With exceptions off, bad JSON gives a discarded value, which is not an object, so one test
  // covers both kinds of damage.
  auto j = nlohmann::json::parse(read.bytes, nullptr, false);
  if (j.is_object()) return j;
  // The window opens with its defaults, and the damaged bytes stay for the user to look at.
  std::fprintf(stderr, "pernoka: %s повреждён; взяты значения по умолчанию\n", file.c_str());
  move_damaged_aside(file);
  return nlohmann::json::object();
}

// The parser stores non-negative numbers as unsigned, so they are checked in that type: read as
// signed, 18446744073709551615 would become -1 and pass. A number written as 10.0 is a float and
// is refused.
std::optional<int> int_field(const nlohmann::json &j, const char *key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    auto v = it->get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(v);
  }
  auto v = it->get<std::int64_t>();
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

bool bool_field(const nlohmann::json &j, const char *key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

std::optional<WindowState> WindowStateFile::restore(const std::string &label) const {
  auto all = read_all(file_);
  auto it = all.find(label);
  if (it == all.end() || !it->is_object()) return std::nullopt;
  const auto &j = *it;
  WindowState s;
  auto width = int_field(j, "width"), height = int_field(j, "height");
  if (width && height && *width > 0 && *height > 0) {
    s.width = *width;
    s.height = *height;
    s.has_size = true;
  }
  // Zero and negative coordinates are valid, so has_position, not the values, tells whether a
  // position was stored.
  auto x = int_field(j, "x"), y = int_field(j, "y");
  if (x && y) {
    s.x = *x;
    s.y = *y;
    s.has_position = true;
  }
  s.maximized = bool_field(j, "maximized");
  s.fullscreen = bool_field(j, "fullscreen");
  return s;
}

void WindowStateFile::save(const std::string &label, const WindowState &s, unsigned flags) {
  auto all = read_all(file_);
  auto &j = all[label];
  // A label not seen before gets a null entry from all[label]; it becomes an object before keys
  // are set.
  if (!j.is_object()) j = nlohmann::json::object();
  if (flags & kStateSize) {
    j["width"] = s.width;
    j["height"] = s.height;
  }
  if (flags & kStatePosition) {
    j["x"] = s.x;
    j["y"] = s.y;
  }
  if (flags & kStateMaximized) j["maximized"] = s.maximized;
  if (flags & kStateFullscreen) j["fullscreen"] = s.fullscreen;
  if (flags & kStateVisible) j["visible"] = s.visible;
  if (flags & kStateDecorations) j["decorated"] = s.decorated;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  (void)write_atomically(file_, all.dump(2));
}

WindowState fit_to_work_area(WindowState s, const std::vector<WorkArea> &monitors, std::size_t primary,
                             int min_width, int min_height) {
  if (monitors.empty()) return s;
  if (primary >= monitors.size()) primary = 0;
  const WorkArea *area = &monitors[primary];
  bool placed = false;
  if (s.has_position) {
    // The centre in 64 bits: a saved position near INT_MAX must not overflow.
    std::int64_t cx = std::int64_t(s.x) + (s.has_size ? s.width / 2 : 0);
    std::int64_t cy = std::int64_t(s.y) + (s.has_size ? s.height / 2 : 0);
    // With x 1800 and width 400 the centre is 2000, so of two screens spanning 0 to 1919 and 1920
    // to 3839 the second is chosen, and x is later moved to 1920.
    for (const WorkArea &m : monitors) {
      if (cx >= m.x && cx < std::int64_t(m.x) + m.width && cy >= m.y && cy < std::int64_t(m.y) + m.height) {
        area = &m;
        placed = true;
        break;
      }
    }
  }
  if (s.has_size) {
    // A minimum larger than the work area yields to it, which keeps the lower bound at or below
    // the upper one, as std::clamp requires: minimum 800 on an area 600 wide gives 600.
    s.width = std::clamp(s.width, std::min(min_width, area->width), std::max(area->width, 1));
    s.height = std::clamp(s.height, std::min(min_height, area->height), std::max(area->height, 1));
  }
  if (!placed) {
    s.has_position = false; // off every screen: centred on the primary one
    return s;
  }
  int width = s.has_size ? s.width : 0, height = s.has_size ? s.height : 0;
  s.x = std::clamp(s.x, area->x, std::max(area->x, area->x + area->width - width));
  s.y = std::clamp(s.y, area->y, std::max(area->y, area->y + area->height - height));
  return s;
}

} // namespace pernoka
