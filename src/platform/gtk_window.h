// The main window (a GtkWindow holding the web view) as the host's MainWindow.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "lib/app_context.h"
#include "lib/host.h"
#include "lib/window_state.h"

namespace pernoka {

class GtkMainWindow final : public MainWindow {
 public:
  // Creates the window from its configuration, hidden, with the saved size and position.
  GtkWindow *create(GtkApplication *app, const WindowConfig &config, const WindowStateFile &state);
  GtkWindow *gtk() const { return window_; }
  // The icon of the window (the default icon of windows that set none).
  static void set_default_icon(const WindowIcon &icon);

  bool exists() const override { return window_ != nullptr; }
  void unminimize() override;
  void show() override;
  void focus() override;
  void hide() override;
  void minimize() override;
  void toggle_maximize() override;
  bool is_maximized() const override;
  void close() override;
  void start_dragging() override;
  void set_frameless() override;
  void set_background(const std::string &color) override;

  // Calls back with the window's size whenever it changes, and whenever it is maximised, restored,
  // made fullscreen or left fullscreen (the page's title bar follows those).
  void report_resizes(std::function<void(int width, int height)> report);

  // The state the window-state service keeps.
  WindowState current_state() const;
  void forget() { window_ = nullptr; }

 private:
  GtkWindow *window_ = nullptr;
  GtkCssProvider *background_ = nullptr;
  std::function<void(int, int)> report_;
  int reported_width_ = -1;
  int reported_height_ = -1;
  GdkWindowState reported_state_ = GdkWindowState(0);
};

} // namespace pernoka
