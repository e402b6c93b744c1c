/*
 * Runs each queued connection on a detached worker thread, waking an idle worker when there is one
 * and otherwise starting a new thread while threads_ is below limit_; past the limit, connections
 * wait in waiting_. A worker left with nothing queued for ten seconds exits. shutdown sets
 * stopping_ and blocks until threads_ reaches zero, and workers keep taking queued connections
 * until the deque is empty.
 */
#include "ConnectionThreads.h"

#include <chrono>
#include <thread>

namespace tv::service {

void ConnectionThreads::enqueue(std::function<void()> connection) {
  std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(connection));
  if (idle_ > 0) {
    work_.notify_one();
  } else if (threads_ < limit_) {
    ++threads_;
    std::thread([this] { Work(); }).detach();
  }
}

void ConnectionThreads::shutdown() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  work_.notify_all();
  ended_.wait(lock, [this] { return threads_ == 0; });
}

void ConnectionThreads::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (waiting_.empty()) {
      if (stopping_) break;
      // A thread with nothing to do for a while ends; a busy moment starts new ones.
      ++idle_;
      const bool woken = work_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_ || !waiting_.empty(); });
      --idle_;
      if (!woken) break;
      continue;
    }
    auto connection = std::move(waiting_.front());
    waiting_.pop_front();
    // The lock is released while the connection runs, so enqueue and the other workers are not
    // held up by a slow client.
    lock.unlock();
    connection();
    lock.lock();
  }
  --threads_;
  ended_.notify_all();
}

}  // namespace tv::service
