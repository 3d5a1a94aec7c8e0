/*
 * Runs queued tasks in order of arrival on threads that sleep on one condition variable; the
 * destructor raises the stop flag, wakes them all and joins them once the queue is drained.
 */
#include "task_pool.h"

#include <cstdio>
#include <exception>

namespace pernoka {

TaskPool::TaskPool(unsigned workers) {
  if (workers == 0) workers = std::max(4u, std::thread::hardware_concurrency());
  threads_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto &t : threads_) t.join();
}

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Awake with an empty queue means stopping; testing the queue and not the flag lets the
      // remaining tasks run first.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // An exception leaving a thread's function would end the whole process.
    try {
      task();
    } catch (const std::exception &e) {
      std::fprintf(stderr, "pernoka: task failed: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "pernoka: task failed\n");
    }
  }
}

} // namespace pernoka
