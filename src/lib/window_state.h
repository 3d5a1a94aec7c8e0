// The window-state service's file ".window-state.json": size, position, maximized and fullscreen
// of each window by label. Visibility and decorations are never restored.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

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

class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path file) : file_(std::move(file)) {}
  static constexpr const char *kFileName = ".window-state.json";

  // What to restore for a window, limited to the kinds the service keeps; nothing for an unknown
  // window or an unreadable file.
  std::optional<WindowState> restore(const std::string &label) const;
  // Records the state of a window for the kinds in flags (other kinds keep their stored values).
  void save(const std::string &label, const WindowState &state, unsigned flags);

 private:
  std::filesystem::path file_;
};

} // namespace pernoka
