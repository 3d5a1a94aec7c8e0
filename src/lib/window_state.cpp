#include "window_state.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "atomic_file.h"

namespace pernoka {
namespace {

nlohmann::json read_all(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nlohmann::json::object();
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

} // namespace

std::optional<WindowState> WindowStateFile::restore(const std::string &label) const {
  auto all = read_all(file_);
  auto it = all.find(label);
  if (it == all.end() || !it->is_object()) return std::nullopt;
  const auto &j = *it;
  WindowState s;
  if (j.contains("width") && j.contains("height") && j["width"].is_number_integer() && j["height"].is_number_integer()) {
    s.width = j["width"];
    s.height = j["height"];
    s.has_size = s.width > 0 && s.height > 0;
  }
  if (j.contains("x") && j.contains("y") && j["x"].is_number_integer() && j["y"].is_number_integer()) {
    s.x = j["x"];
    s.y = j["y"];
    s.has_position = true;
  }
  s.maximized = j.value("maximized", false);
  s.fullscreen = j.value("fullscreen", false);
  return s;
}

void WindowStateFile::save(const std::string &label, const WindowState &s, unsigned flags) {
  auto all = read_all(file_);
  auto &j = all[label];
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

} // namespace pernoka
