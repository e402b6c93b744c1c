#pragma once
// The service's HTTP server: cpp-httplib's routing and request parsing over connections of our
// own. Each connection runs on a thread of its own (ConnectionThreads), and a request must keep up
// a minimum rate after a grace time, so slow clients neither starve the others nor hold a thread
// for ever.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>

#include "ConnectionThreads.h"

namespace tv::service {

// A request (its head, its body and the answer) may take kRequestGraceSeconds, plus one second
// for every kMinRequestBytesPerSecond bytes it moves; a connection slower than that is closed.
constexpr int kRequestGraceSeconds = 30;
constexpr int kMinRequestBytesPerSecond = 8 * 1024;
// Requests one connection may carry.
constexpr int kRequestsPerConnection = 5;

struct RequestPace {
  int graceMs = kRequestGraceSeconds * 1000;
  int minBytesPerSecond = kMinRequestBytesPerSecond;
};

class ServiceServer : public httplib::Server {
 public:
  explicit ServiceServer(RequestPace pace = {}, std::size_t maxConnections = kMaxConnections);
  ~ServiceServer() override;

  // Binds host:port (port 0: any free port) with a listening queue long enough for a burst of
  // connections. The port bound, or -1.
  int Bind(const std::string& host, int port);
  // Accepts and serves connections until Stop. False when it could not start.
  bool Serve();
  // Ends Serve: no new connections; those being served finish. Safe from a signal handler.
  void Stop();

 private:
  void ServeConnection(int fd);

  RequestPace pace_;
  std::unique_ptr<ConnectionThreads> threads_;
};

}  // namespace tv::service
