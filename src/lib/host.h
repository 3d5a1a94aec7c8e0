// What the host's own logic needs of the platform, as plain interfaces, and the services every
// command body can reach. The GTK/WebKit implementations live in src/platform; tests use fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "paths.h"
#include "request.h"

namespace pernoka {

class TaskPool;
class EventHub;
class WindowGate;
class VaultRoot;

// The main thread's event loop.
class MainThread {
 public:
  virtual ~MainThread() = default;
  // Runs fn on the main thread, soon (never inline).
  virtual void post(std::function<void()> fn) = 0;
  // Runs fn once after delay_ms on the main thread; answers an id for cancel.
  virtual std::uint64_t after(unsigned delay_ms, std::function<void()> fn) = 0;
  virtual void cancel(std::uint64_t id) = 0;
  virtual bool on_main_thread() const = 0;

  // Runs fn on the main thread and waits for its result (call only from another thread).
  template <class F>
  auto call(F fn) -> decltype(fn()) {
    using R = decltype(fn());
    if (on_main_thread()) return fn();
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result.get();
  }
};

// The main window, as the host's logic drives it. Every request ignores its failure.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual bool exists() const = 0;
  virtual void unminimize() = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() const = 0;
  virtual void close() = 0;
  virtual void start_dragging() = 0;
  virtual void set_frameless() = 0;
  // Paints the window's own background (around the page) in the colour, "#rrggbb".
  virtual void set_background(const std::string &) {}
};

// Sends one event to the page (the platform's side of EventHub).
class PageEvents {
 public:
  virtual ~PageEvents() = default;
  virtual void deliver(const std::string &name, const Json &payload) = 0;
};

// The host-wide services, installed at start-up and alive until the process ends.
struct Host {
  MainThread &main;
  TaskPool &pool;
  EventHub &events;
  WindowGate &gate;
  VaultRoot &vault;
  MainWindow &window;
  Paths paths;
  // Asks the framework to end the process with the code (the tray's quit asks for 0).
  std::function<void(int)> exit;
  // Whether launch at login is enabled (the close policy asks; false until that service exists).
  std::function<bool()> autostart_enabled = [] { return false; };

  // Brings the main window forward; may be called from any thread, never fails.
  void show_main_window();
};

} // namespace pernoka
