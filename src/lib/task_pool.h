// The host's pool for asynchronous commands: a fixed set of worker threads and a queue.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pernoka {

class TaskPool {
 public:
  explicit TaskPool(unsigned workers = 0);
  ~TaskPool();
  TaskPool(const TaskPool &) = delete;
  TaskPool &operator=(const TaskPool &) = delete;

  // Runs the task on a worker; tasks already queued still run when the pool shuts down.
  void spawn(std::function<void()> task);
  std::size_t workers() const { return threads_.size(); }

 private:
  void work();
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

} // namespace pernoka
