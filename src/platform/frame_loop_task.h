#pragma once

// Task<T> and FrameLoop::run_task: the template half of frame_loop.h.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace vorn {

template <typename T>
struct Task<T>::Shared {
  std::mutex mutex;
  std::condition_variable done_signal;
  std::atomic<bool> done{false};
  T value{};
};

template <typename T>
bool Task<T>::finished() const {
  return shared_->done.load(std::memory_order_acquire);
}

template <typename T>
void Task<T>::wait() {
  std::unique_lock lock(shared_->mutex);
  shared_->done_signal.wait(lock, [this] { return shared_->done.load(std::memory_order_acquire); });
}

template <typename T>
T& Task<T>::result() {
  return shared_->value;
}

template <typename T>
std::shared_ptr<Task<T>> FrameLoop::run_task(std::function<T()> work) {
  auto task = std::make_shared<Task<T>>();
  auto shared = std::make_shared<typename Task<T>::Shared>();
  task->shared_ = shared;
  // Runs on a worker thread; writes only the shared result, which the interface thread reads
  // after it sees done.
  workers_.start([shared, work = std::move(work)]() mutable {
    T value = work();
    std::lock_guard lock(shared->mutex);
    shared->value = std::move(value);
    shared->done.store(true, std::memory_order_release);
    shared->done_signal.notify_all();
  });
  return task;
}

}  // namespace vorn
