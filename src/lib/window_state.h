// The window-state service's file ".window-state.json": size, position, maximized and fullscreen
// of each window by label. Visibility and decorations are never restored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pernoka {

enum StateFlags : unsigned {
  kStateSize = 1,
  kStatePosition = 2,
  kStateMaximized = 4,
  kStateVisible = 8,
  kStateDecorations = 16,
  kStateFullscreen = 32,
  kStateKept = kStateSize | kStatePosition | kStateMaximized | kStateFullscreen, // 39
  kStateAll = 63,
};

struct WindowState {
  int width = 0, height = 0, x = 0, y = 0;
  bool maximized = false, fullscreen = false, visible = false, decorated = true;
  bool has_size = false, has_position = false;
};

// The largest window-state file read; a larger one is moved aside unread.
inline constexpr std::uint64_t kWindowStateFileLimit = 1024 * 1024;

class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path file) : file_(std::move(file)) {}
  static constexpr const char *kFileName = ".window-state.json";

  // What to restore for a window, limited to the kinds the service keeps; nothing for an unknown
  // window or an unreadable file. Each field is read on its own: one of the wrong type or out of
  // range falls back to its default and the others still apply. A file that is not JSON (or not
  // an object) or is oversized is moved aside; one that is not a regular file is never read.
  std::optional<WindowState> restore(const std::string &label) const;
  // Records the state of a window for the kinds in flags (other kinds keep their stored values).
  void save(const std::string &label, const WindowState &state, unsigned flags);

 private:
  std::filesystem::path file_;
};

// A monitor's work area (the part not taken by panels), in screen coordinates.
struct WorkArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The saved state made to fit the screens: the monitor holding the window's centre is chosen (the
// primary one when none does, and then the window is centred on it instead of placed), the size is
// kept within that monitor's work area and at least the minimum, and the position keeps the whole
// window inside the work area. Without any monitor the state is answered unchanged.
WindowState fit_to_work_area(WindowState state, const std::vector<WorkArea> &monitors, std::size_t primary,
                             int min_width, int min_height);

} // namespace pernoka
