// The client's limits against loopback services that would otherwise hold it: answers that never
// end, and a service that takes an upload a little at a time.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "net/HttpClient.h"
#include "net/LoopbackListener.h"
#include "support/TempFile.h"

namespace tv::net {
namespace {

using Clock = std::chrono::steady_clock;

// A loopback server for one connection at a time: it reads the request head, then hands the
// connection to `serve` until that returns or the server stops.
class StreamServer {
 public:
  explicit StreamServer(std::function<void(int fd, const std::atomic<bool>& stop)> serve, int receiveBuffer = 0)
      : serve_(std::move(serve)) {
    const test::LoopbackListener l = test::ListenOnLoopback(4, receiveBuffer);
    fd_ = l.fd;
    port_ = l.port;
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        serve_(c, stop_);
        ::close(c);
      }
    });
  }
  ~StreamServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/get.php"; }

 private:
  std::function<void(int, const std::atomic<bool>&)> serve_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads up to the end of the request head.
void ReadHead(int fd, const std::atomic<bool>& stop) {
  std::string got;
  char buf[4096];
  while (!stop && got.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// Sends `head`, then `filler` over and over as fast as the client takes it.
std::function<void(int, const std::atomic<bool>&)> Endless(std::string head, std::string filler) {
  return [head, filler](int fd, const std::atomic<bool>& stop) {
    ReadHead(fd, stop);
    if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
    while (!stop && ::send(fd, filler.data(), filler.size(), MSG_NOSIGNAL) > 0) {
    }
  };
}

TEST(ClientLimits, AnAnswerThatNeverEndsFailsAtTheSizeLimit) {
  const std::string block(32768, 'x');
  std::string chunk = "8000\r\n" + block + "\r\n";
  const struct {
    const char* what;
    std::string head;
    std::string filler;
  } cases[] = {
      {"a body up to a close that never comes", "HTTP/1.1 200 OK\r\n\r\n", block},
      {"chunks without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", chunk},
      {"an announced length past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000000\r\n\r\n", block},
      {"header lines without end", "HTTP/1.1 200 OK\r\n", "X-More: " + std::string(100, 'h') + "\r\n"},
      {"interim answers without end", "", "HTTP/1.1 100 Continue\r\nSet-Cookie: c=1\r\n\r\n"},
      {"a failure's body without end", "HTTP/1.1 500 Oops\r\n\r\n", block},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StreamServer server(Endless(c.head, c.filler));
    HttpClient client(NetLimits{3000, 60000});
    const auto start = Clock::now();
    auto body = client.HttpGet(server.Url());
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), NetError::AnswerTooLarge);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(client.Connected());
  }
}

TEST(ClientLimits, AServiceThatTakesAnUploadByDropsCannotHoldIt) {
  // Far more than the client's send buffer and the service's window hold, so sending must wait.
  const std::size_t size = 24u << 20;
  test::TempFile file("upload-limit.jpg", std::string(size, 'j'));
  NetLimits limits{2000, 60000};
  limits.minSendBytesPerSecond = 8 << 20;  // the whole request may take 2 s + 3 s

  // Takes 256 KiB every 100 ms and never answers: the waits for room to send stay well below
  // the 2 s limit, but the upload would take ten seconds.
  StreamServer slow(
      [](int fd, const std::atomic<bool>& stop) {
        std::vector<char> buf(256 << 10);
        while (!stop) {
          if (::recv(fd, buf.data(), buf.size(), MSG_DONTWAIT) == 0) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      },
      256 << 10);
  {
    FormData form;
    ASSERT_TRUE(form.AddFileField("myfile", file.path.string(), "application/octet-stream").ok());
    HttpClient client(limits);
    const auto start = Clock::now();
    auto reply = client.HttpPostForm(slow.Url(), form);
    const auto took = Clock::now() - start;
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), NetError::TimedOut);
    EXPECT_GT(took, std::chrono::milliseconds(4500));
    EXPECT_LT(took, std::chrono::seconds(8));
    EXPECT_FALSE(client.Connected());
  }

  // The same upload to a service that reads at full speed goes through under the same rule.
  StreamServer fast([size](int fd, const std::atomic<bool>& stop) {
    // The request as a whole is longer than the file alone.
    std::vector<char> buf(1 << 16);
    std::size_t got = 0;
    while (!stop && got < size) {
      const ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
      if (n <= 0) return;
      got += static_cast<std::size_t>(n);
    }
    const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
  });
  FormData form;
  ASSERT_TRUE(form.AddFileField("myfile", file.path.string(), "application/octet-stream").ok());
  HttpClient client(limits);
  auto reply = client.HttpPostForm(fast.Url(), form);
  ASSERT_TRUE(reply.ok()) << NetErrorText(reply.error());
  EXPECT_EQ(*reply, "ok");
}

}  // namespace
}  // namespace tv::net
