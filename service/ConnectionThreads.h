#pragma once
// The service's connections, each on a thread of its own: a client that sends slowly holds only
// its own thread, never the ones serving everybody else.
#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tv::service {

// Connections served at once; more wait in line for a free thread. Each may hold a request body
// of up to kMaxBodyBytes in memory, so this also bounds the memory uploads can take.
constexpr std::size_t kMaxConnections = 128;

class ConnectionThreads : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t limit = kMaxConnections) : limit_(limit) {}
  ~ConnectionThreads() override { shutdown(); }
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;

  void enqueue(std::function<void()> connection) override;
  // Serves what is in line, then waits for every thread to end.
  void shutdown() override;

 private:
  void Work();

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable ended_;
  std::deque<std::function<void()>> waiting_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace tv::service
