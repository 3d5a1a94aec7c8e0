// vault_write_atomic of 1 KB and 1 MB: directly (write_file_atomically) and through the host side
// of the bridge (the request as the transport builds it, the dispatcher, the task pool, the
// answer), against the bare floor of an atomic write measured in the same run: write a temporary
// file, fsync it, rename it over the target, fsync the folder.
//
// Usage: vault_write_bench [rounds] [folder]; the folder (default: a fresh one beside this program,
// so on the disk the build lives on, not on a memory file system) is removed afterwards.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "lib/command_table.h"
#include "lib/event_hub.h"
#include "lib/task_pool.h"
#include "lib/window_gate.h"
#include "vault/vault_commands.h"
#include "vault/vault_root.h"
#include "vault/vault_write.h"

namespace {

using namespace pernoka;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Stands in for the host's main loop: posted work runs at once on the calling thread, so a bridge
// timing holds no event loop delay. Delayed work is dropped, not queued, and each thread is told
// it is the main one, pool workers included.
class BenchMain : public MainThread {
 public:
  void post(std::function<void()> fn) override { fn(); }
  std::uint64_t after(unsigned, std::function<void()>) override { return 0; }
  void cancel(std::uint64_t) override {}
  bool on_main_thread() const override { return true; }
};

class NoWindow : public MainWindow {
 public:
  bool exists() const override { return false; }
  void unminimize() override {}
  void show() override {}
  void focus() override {}
  void hide() override {}
  void minimize() override {}
  void toggle_maximize() override {}
  bool is_maximized() const override { return false; }
  void close() override {}
  void start_dragging() override {}
  void set_frameless() override {}
};

// The caller passes the round number as n, so round 3 writes ".note.md.3.tmp". O_EXCL makes an
// existing name an error, but the rename frees it again, which lets the second size count from 0
// once more.
void floor_write(int dir, const std::string &name, const Bytes &bytes, int n) {
  std::string temp = "." + name + "." + std::to_string(n) + ".tmp";
  int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // The order is what makes the write atomic and durable: the content is flushed before the rename
  // gives it the final name, and the folder is flushed after it so that the rename itself lasts. A
  // short write counts as a failure.
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
      ::close(fd) != 0 || ::renameat(dir, temp.c_str(), dir, name.c_str()) != 0 || ::fsync(dir) != 0) {
    std::perror("floor write");
    std::exit(1);
  }
}

// Sorts its own copy, so the caller's samples keep their order. It needs at least one sample; with
// an even count it takes the upper middle one, so 200 rounds give index 100, the 101st smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  std::error_code here_ec;
  fs::path here = fs::read_symlink("/proc/self/exe", here_ec).parent_path();
  if (here_ec || here.empty()) here = fs::current_path();
  fs::path base = argc > 2 ? fs::path(argv[2]) : here / ("vault-bench-" + std::to_string(::getpid()));
  fs::create_directories(base / "floor");
  fs::create_directories(base / "vault/Notes");
  // canonical fails on a path that does not exist, so the folders have to be made first.
  const fs::path root = fs::canonical(base / "vault");

  BenchMain main_thread;
  TaskPool pool(2);
  EventHub events(main_thread);
  WindowGate gate;
  VaultRoot vault;
  NoWindow window;
  Host host{main_thread, pool, events, gate, vault, window, Paths{base / "data", base / "config", base / "cache"}, [](int) {}};
  // The root is set before the first request, which names its file only relative to it.
  vault.set(root);
  Dispatcher dispatcher(host);
  install_host_commands(dispatcher);
  install_vault_commands(dispatcher);

  // Opened once, outside the timed part, so the floor is not charged for opening the folder.
  int floor_dir = ::open((base / "floor").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::printf("vault_write_atomic, median of %d rounds (folder %s)\n", rounds, base.c_str());
  for (std::size_t size : {std::size_t(1024), std::size_t(1024 * 1024)}) {
    Bytes bytes(size, 'x');
    std::vector<double> floor_us, direct_us, bridge_us;
    for (int i = 0; i < rounds; ++i) {
      auto t0 = Clock::now();
      // The three writes alternate within a round, so a disk that slows down during the run
      // affects all three medians alike.
      floor_write(floor_dir, "note.md", bytes, i);
      auto t1 = Clock::now();
      if (auto e = write_file_atomically(root / "Notes/note.md", root, bytes)) {
        std::fprintf(stderr, "direct write: %s\n", e->text.c_str());
        return 1;
      }
      auto t2 = Clock::now();
      std::promise<Answer> answered;
      // The header carries the path percent-encoded: "Notes%2Fbridge.md" stands for
      // Notes/bridge.md, a different target from the direct write's.
      dispatcher.dispatch_command(make_request("vault_write_atomic",
                                       {{"Content-Type", "application/octet-stream"}, {"x-vault-path", "Notes%2Fbridge.md"}}, bytes),
                          [&answered](Answer a) { answered.set_value(std::move(a)); });
      // Blocks until the responder has run, which also keeps the promise it captured by reference
      // alive long enough.
      Answer a = answered.get_future().get();
      auto t3 = Clock::now();
      if (!a.ok()) {
        std::fprintf(stderr, "bridge write: %s\n", a.error.c_str());
        return 1;
      }
      using us = std::chrono::duration<double, std::micro>;
      floor_us.push_back(us(t1 - t0).count());
      direct_us.push_back(us(t2 - t1).count());
      bridge_us.push_back(us(t3 - t2).count());
    }
    double f = median(floor_us), d = median(direct_us), b = median(bridge_us);
    // Ratios compare medians, not single rounds: a floor of 400 us and a direct write of 500 us
    // print as 1.25x.
    std::printf("  %7zu bytes: floor %9.1f us | direct %9.1f us (%.2fx floor, goal <= 1.50x) | host bridge %9.1f us (%.2fx floor)\n",
                size, f, d, d / f, b, b / f);
  }
  ::close(floor_dir);
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
