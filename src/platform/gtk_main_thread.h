// The main thread's GLib loop as the host's MainThread.
#pragma once

#include <glib.h>

#include <thread>

#include "lib/host.h"

namespace pernoka {

class GtkMainThread final : public MainThread {
 public:
  GtkMainThread() : owner_(std::this_thread::get_id()) {}
  void post(std::function<void()> fn) override;
  std::uint64_t after(unsigned delay_ms, std::function<void()> fn) override;
  void cancel(std::uint64_t id) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_;
};

} // namespace pernoka
