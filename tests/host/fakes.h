// Test doubles of the platform: a main thread that runs what is posted when asked, with a clock
// the test moves, and a window that records what was asked of it.
#pragma once

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/event_hub.h"
#include "lib/host.h"
#include "lib/task_pool.h"
#include "lib/window_gate.h"
#include "vault/vault_root.h"

namespace pernoka::test {

class FakeMainThread : public MainThread {
 public:
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
  }
  std::uint64_t after(unsigned delay_ms, std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    std::uint64_t id = ++next_;
    timers_[id] = {now_ + delay_ms, std::move(fn)};
    return id;
  }
  void cancel(std::uint64_t id) override {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
  }
  bool on_main_thread() const override { return std::this_thread::get_id() == main_id_; }

  // Runs everything posted so far (and what that posts), on this thread.
  void drain() {
    for (;;) {
      std::vector<std::function<void()>> batch;
      {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
      }
      if (batch.empty()) return;
      for (auto &fn : batch) fn();
    }
  }
  // Moves the clock, firing due timers in order.
  void advance(unsigned ms) {
    drain();
    std::uint64_t until = now_ + ms;
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex_);
        auto due = std::min_element(timers_.begin(), timers_.end(),
                                    [](auto &a, auto &b) { return a.second.first < b.second.first; });
        if (due == timers_.end() || due->second.first > until) break;
        now_ = due->second.first;
        fn = std::move(due->second.second);
        timers_.erase(due);
      }
      fn();
      drain();
    }
    now_ = until;
  }
  std::size_t pending_timers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::map<std::uint64_t, std::pair<std::uint64_t, std::function<void()>>> timers_;
  std::uint64_t now_ = 0, next_ = 0;
  std::thread::id main_id_ = std::this_thread::get_id();
};

class FakeWindow : public MainWindow {
 public:
  bool exists() const override { return present; }
  void unminimize() override { log("unminimize"); }
  void show() override { log("show"); }
  void focus() override { log("focus"); }
  void hide() override { log("hide"); }
  void minimize() override { log("minimize"); }
  void toggle_maximize() override {
    maximized = !maximized;
    log("toggle_maximize");
  }
  bool is_maximized() const override { return maximized; }
  void close() override { log("close"); }
  void start_dragging() override { log("start_dragging"); }
  void set_frameless() override { log("set_frameless"); }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  bool present = true, maximized = false;

 private:
  void log(const char *what) {
    std::lock_guard lock(mutex_);
    calls_.emplace_back(what);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class RecordingEvents : public PageEvents {
 public:
  void deliver(const std::string &name, const Json &payload) override { seen.emplace_back(name, payload); }
  std::vector<std::pair<std::string, Json>> seen;
};

// A whole host over the fakes, with its own data folders under a fresh temporary folder.
struct FakeHost {
  FakeMainThread main;
  TaskPool pool{2};
  EventHub events{main};
  WindowGate gate;
  VaultRoot vault;
  FakeWindow window;
  RecordingEvents page;
  Host host;

  explicit FakeHost(const std::filesystem::path &dir)
      : host{main, pool, events, gate, vault, window, Paths{dir / "data", dir / "config", dir / "cache"}, [](int) {}} {
    events.attach(&page);
    // The test's own folder counts as picked by the user in the folder dialog: its folders may
    // become roots (the consent itself is tested with folders outside it).
    vault.consent.picked(dir.string());
  }
};

// A fresh temporary folder, removed at the end of the test.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "pernoka-test-XXXXXX").string();
    path = mkdtemp(templ.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

} // namespace pernoka::test
