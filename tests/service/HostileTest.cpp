// The real tovalin-service under hostile input and load: names that try to escape or carry control
// bytes, slow clients, many uploads at once, and a crash in the middle of uploads.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ServiceServer.h"
#include "ServiceStore.h"
#include "net/HttpClient.h"
#include "service/ServiceProcess.h"
#include "support/TempFile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using net::FormData;
using net::HttpClient;
using test::ServiceProcess;

// Fills `size` bytes with a pattern that depends on both position and seed, so two seeds give
// different pictures of the same length. It then overwrites the first three bytes with FF D8 FF,
// the JPEG start marker, so the body begins like a JPEG file. `size` must be at least 3.
std::string FakeJpeg(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7919) >> 3);
  bytes[0] = '\xFF';
  bytes[1] = '\xD8';
  bytes[2] = '\xFF';
  return bytes;
}

int PortOf(const ServiceProcess& s) { return std::stoi(s.base.substr(s.base.rfind(':') + 1)); }

// Returns a connected TCP descriptor on the loopback address, or -1 when connect fails, closing
// the socket first. Close-on-exec keeps the descriptor out of any service process a test forks and
// execs later.
int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends the bytes as they are; the status code of the answer (-1 without one).
int RawExchange(int port, const std::string& request) {
  const int fd = ConnectTo(port);
  if (fd < 0) return -1;
  (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  // Reads only until the first CRLF, which is the end of the status line, waiting at most 5
  // seconds for each chunk; a closed connection or 5 quiet seconds also ends the loop.
  while (answer.find("\r\n") == std::string::npos && ::poll(&p, 1, 5000) > 0) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The code is the number after the first space, e.g. "HTTP/1.1 400 Bad Request" gives 400, since
  // atoi stops at the next space; an answer with no space gives -1.
  const auto space = answer.find(' ');
  return space == std::string::npos ? -1 : std::atoi(answer.c_str() + space + 1);
}

// Builds a whole multipart POST to /get.php by hand, with the label as the "path" field and
// fileName in the "myfile" part. Labels and names holding NUL, control bytes or separators thus
// reach the service byte for byte, with no escaping.
std::string RawUpload(const std::string& label, const std::string& fileName, const std::string& bytes) {
  const std::string boundary = "--------121220262100000";
  const std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\n" + label +
                           "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"myfile\"; filename=\"" +
                           fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" +
                           boundary + "--\r\n";
  // Content-Length is taken from body.size(), which counts embedded NULs too, so the announced
  // length is exact for every hostile case.
  return "POST /get.php HTTP/1.0\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=" + boundary +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nHost: 127.0.0.1\r\n\r\n" + body;
}

// Reads the file as binary; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file below the folder.
std::vector<fs::path> FilesBelow(const fs::path& dir) {
  std::vector<fs::path> files;
  // With the error_code form, a missing folder gives an iterator that yields nothing instead of
  // throwing, so an absent data folder counts as empty.
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  return files;
}

// Forms are opened one by one (bare names resolve in the process-wide working folder), then sent.
struct Upload {
  std::string label, name, bytes;
  // The file and the form that was opened from it stay alive together until every upload has been
  // sent.
  std::unique_ptr<test::TempFile> file;
  std::unique_ptr<FormData> form;
};

// For each plan, writes the bytes to upload-N/name and switches the process-wide working folder
// there so AddFileField finds the bare name. It then adds the label as the "path" field and
// restores the working folder at the end. This must run before any upload thread starts, because
// the working folder is shared by all threads.
std::vector<Upload> MakeUploads(const std::vector<std::tuple<std::string, std::string, std::string>>& plans) {
  std::vector<Upload> uploads;
  const auto old = fs::current_path();
  int n = 0;
  for (const auto& [label, name, bytes] : plans) {
    Upload u{label, name, bytes, nullptr, nullptr};
    // The counter gives each plan its own folder, so two plans with the same name and different
    // bytes can both exist, e.g. upload-0/55.jpg and upload-1/55.jpg.
    u.file = std::make_unique<test::TempFile>("upload-" + std::to_string(n++) + "/" + name, bytes);
    fs::current_path(u.file->path.parent_path());
    u.form = std::make_unique<FormData>();
    u.form->AddField("path", label);
    EXPECT_TRUE(u.form->AddFileField("myfile", name, "application/octet-stream").ok());
    uploads.push_back(std::move(u));
  }
  fs::current_path(old);
  return uploads;
}

TEST(ServiceHostile, NamesThatEscapeOrCarryControlBytesAreRefusedAndNothingIsWritten) {
  ServiceProcess service;
  ASSERT_TRUE(service.ok());
  const int port = PortOf(service);
  const std::string jpeg = FakeJpeg(2000, 1);
  // Labels and names are std::string built with explicit lengths, so embedded NULs survive:
  // std::string("1\0.jpg", 6) keeps all six bytes, where a plain literal would stop at the NUL.
  const struct {
    const char* what;
    std::string label, name;
  } uploads[] = {
      {"a NUL in the file name", "12.12.2026", std::string("1\0.jpg", 6)},
      {"a NUL in the label", std::string("12.12\0.2026", 11), "2.jpg"},
      {"an escape sequence in the label", "\x1b[31m12.12.2026", "3.jpg"},
      {"a line break in the label", "12.12\n2026", "4.jpg"},
      {"a control byte in the file name", "12.12.2026", "5\x01.jpg"},
      {"a parent folder in the file name", "12.12.2026", "../../6.jpg"},
      {"an absolute file name", "12.12.2026", "/etc/7.jpg"},
      {"a backslash traversal", "12.12.2026", "..\\..\\8.jpg"},
      {"a label of dots", "..", "9.jpg"},
      {"a hidden file name", "12.12.2026", ".10.jpg"},
  };
  // Every hostile form must get exactly 400, and the description is printed with any failure.
  for (const auto& u : uploads) EXPECT_EQ(RawExchange(port, RawUpload(u.label, u.name, jpeg)), 400) << u.what;
  // Percent-encoded NUL, parent-folder, line-break and backslash queries; the service may answer
  // any 4xx, such as 400 or 404, but never a 5xx.
  for (const char* query : {"/picture?file=1%00.jpg&path=12.12.2026", "/picture?file=%2e%2e%2f1.jpg&path=x",
                            "/picture?file=1.jpg&path=%0a", "/index2.html?file=1.jpg&path=%00",
                            "/picture?file=..%5c1.jpg&path=x"}) {
    const int code = RawExchange(port, std::string("GET ") + query + " HTTP/1.0\r\n\r\n");
    EXPECT_GE(code, 400) << query;
    EXPECT_LT(code, 500) << query;
  }
  // A body that is no JPEG, and one whose announced length is over the limit.
  EXPECT_EQ(RawExchange(port, RawUpload("12.12.2026", "11.jpg", "GIF89a not a jpeg")), 415);
  // 16 MiB of picture: with the form around it, past the service's body limit.
  EXPECT_EQ(RawExchange(port, RawUpload("12.12.2026", "12.jpg", FakeJpeg(16u << 20, 3))), 413);
  // After all the refusals, including the 415 and 413, the data folder holds no regular file:
  // neither a stored picture nor a partial one.
  EXPECT_TRUE(FilesBelow(service.data).empty());
  // Still serving.
  EXPECT_EQ(RawExchange(port, RawUpload("12.12.2026", "12.jpg", jpeg)), 200);
  // The process must still be alive after the hostile input; Running() polls it without waiting.
  EXPECT_TRUE(service.Running());
}

TEST(ServiceHostile, SlowClientsDoNotKeepOthersWaiting) {
  ServiceProcess service;
  ASSERT_TRUE(service.ok());
  const int port = PortOf(service);
  // Far more slow connections than a small pool of workers has: half drip a head, half a body.
  constexpr int kSlow = 48;
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    // Odd connections send a head with no closing blank line, so the service is still waiting for
    // the head. Even ones send a full head that announces 100000 bytes, plus the first boundary,
    // so the service is waiting for the body.
    const std::string start = i % 2 ? "POST /get.php HTTP/1.1\r\nHost: x\r\n"
                                    : "POST /get.php HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; "
                                      "boundary=b\r\nContent-Length: 100000\r\n\r\n--b\r\n";
    ASSERT_GT(::send(fd, start.data(), start.size(), MSG_NOSIGNAL), 0);
    slow.push_back(fd);
  }
  std::atomic<bool> stop{false};
  // Each round sends one byte to every slow connection, so none of them falls silent. The
  // one-second pause is split into ten 100 ms steps so that `stop` is noticed within about 100 ms.
  std::thread drip([&] {
    while (!stop) {
      for (int fd : slow) (void)::send(fd, "X", 1, MSG_NOSIGNAL);
      for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Gives the service time to take all 48 connections and the first drip before the timed requests
  // begin.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto jpeg = FakeJpeg(50000, 2);
  // The forms are built before timing starts and before any request, since MakeUploads changes the
  // working folder.
  auto uploads = MakeUploads({{"12.12.2026", "100.jpg", jpeg}, {"12.12.2026", "101.jpg", jpeg}});
  const auto start = Clock::now();
  for (auto& u : uploads) {
    HttpClient client(3000, 5000);
    auto reply = client.HttpPostForm(service.base + "/get.php", *u.form);
    EXPECT_TRUE(reply.ok()) << u.name;
    // A plain GET after each upload checks that ordinary requests are served too, not only
    // uploads.
    auto version = client.HttpGet(service.base + "/version/serv.kv");
    EXPECT_TRUE(version.ok());
  }
  // Four requests in all, two uploads and two version fetches, must finish within 5 seconds while
  // the 48 slow connections are open.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  // The drip thread is stopped and joined before the descriptors are closed, so it never sends on
  // a closed or reused descriptor.
  stop = true;
  drip.join();
  for (int fd : slow) ::close(fd);
}

// The pace rule itself, on a server in this process with a short grace: a request dripping its
// head is cut off soon after the grace, while a slow upload that keeps the pace goes through.
TEST(ServiceHostile, ARequestThatFallsBehindThePaceIsCutOffOneThatKeepsItIsServed) {
  service::ServiceServer server(service::RequestPace{1000, 1000});
  // The handler answers with the length of the body it received, so the client can see whether all
  // 20000 bytes arrived.
  server.Post("/up", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::to_string(req.body.size()), "text/plain");
  });
  // Port 0 lets the system pick a free port; Bind returns the chosen port, which must be above 0.
  const int port = server.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  // Serve blocks until Stop, so it runs on its own thread.
  std::thread serving([&] { server.Serve(); });

  // Five bytes a second against a pace of a thousand.
  const auto dripping = [port] {
    const int fd = ConnectTo(port);
    const std::string head = "POST /up HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    const auto start = Clock::now();
    // Cycles through `head` one byte at a time for at most 10 seconds. The repeated text never
    // contains a blank line, so the head is never complete.
    for (std::size_t i = 0; Clock::now() - start < std::chrono::seconds(10); ++i) {
      if (::send(fd, &head[i % head.size()], 1, MSG_NOSIGNAL) != 1) break;
      pollfd p{fd, POLLIN, 0};
      char c;
      // Each byte is followed by a 200 ms poll, which sets the rate at about five bytes a second.
      // Readable input together with recv returning 0 or less means the server closed the
      // connection.
      if (::poll(&p, 1, 200) > 0 && ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0) break;
    }
    ::close(fd);
    // How long the connection lasted: the time until the cut, or about 10 seconds if the server
    // never cut it.
    return Clock::now() - start;
  };
  // Ten kilobytes a second for two seconds: longer than the grace, well within the pace.
  const auto keeping = [port] {
    const int fd = ConnectTo(port);
    const std::string head = "POST /up HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 20000\r\n\r\n";
    (void)::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string piece(1000, 'k');
    // Twenty pieces of 1000 bytes, 100 ms apart, make the announced 20000 bytes in about two
    // seconds.
    for (int i = 0; i < 20; ++i) {
      (void)::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string answer;
    char buf[1024];
    pollfd p{fd, POLLIN, 0};
    // Collects the answer until the server closes the connection or stays quiet for 5 seconds.
    while (::poll(&p, 1, 5000) > 0) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
  };
  // The dripping client runs on its own thread while the keeping client runs here, so the server
  // handles both at the same time.
  auto cut = std::async(std::launch::async, dripping);
  const std::string answer = keeping();
  const auto lasted = cut.get();
  // The cut must come no earlier than 0.9 s and before 4 s, well short of the dripper's own
  // 10-second limit.
  EXPECT_GE(lasted, std::chrono::milliseconds(900));
  EXPECT_LT(lasted, std::chrono::seconds(4));
  EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
  // "20000" right after the blank line that ends the head shows that the handler saw every byte.
  EXPECT_NE(answer.find("\r\n\r\n20000"), std::string::npos) << answer;
  // Stop must come before join, since Serve only returns after Stop.
  server.Stop();
  serving.join();
}

TEST(ServiceHostile, TwoHundredUploadsAtOnceOfTheSameAndOfDifferentPictures) {
  ServiceProcess service;
  ASSERT_TRUE(service.ok());
  constexpr int kUploads = 200;
  // One 60000-byte picture is shared by all the even-numbered uploads.
  const std::string same = FakeJpeg(60000, 3);
  std::vector<std::tuple<std::string, std::string, std::string>> plans;
  // The 100 even uploads all send `same` as "3000000000.jpg" under one label. Each odd one has its
  // own name and size under a label with slashes, e.g. i=1 gives "3000000001.jpg" of 40100 bytes.
  // The unsigned literal keeps 3000000000 out of int range.
  for (int i = 0; i < kUploads; ++i) {
    if (i % 2 == 0) plans.emplace_back("12.12.2026", "3000000000.jpg", same);
    else plans.emplace_back("12/12/26", std::to_string(3000000000u + i) + ".jpg", FakeJpeg(40000 + i * 100, i));
  }
  auto uploads = MakeUploads(plans);
  std::vector<std::string> outcome(kUploads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kUploads; ++i)
    threads.emplace_back([&, i] {
      HttpClient client(20000, 60000);
      auto r = client.HttpPostForm(service.base + "/get.php", *uploads[i].form);
      // A failure records the error text and the HTTP code, so the message for that index says why
      // it failed.
      outcome[i] = r.ok() ? "ok" : std::string(net::NetErrorText(r.error())) + " " + std::to_string(client.LastFailure().code);
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kUploads; ++i) EXPECT_EQ(outcome[i], "ok") << i;

  // After the reads, the data folder must hold 1 + 200/2 = 101 files: one for the shared name and
  // one for each odd upload.
  HttpClient client;
  // Slashed labels are sent percent-encoded as "12%2F12%2F26" so the slash stays part of the
  // value. Every even read must return `same`, because all uploads of that name sent the same
  // bytes.
  for (int i = 0; i < kUploads; ++i) {
    const auto& u = uploads[i];
    auto picture = client.HttpGet(service.base + "/picture?file=" + u.name + "&path=" +
                                  (u.label == "12/12/26" ? "12%2F12%2F26" : u.label));
    ASSERT_TRUE(picture.ok()) << i;
    EXPECT_TRUE(*picture == u.bytes) << i;
  }
  // One file per name, no temporary file left.
  EXPECT_EQ(FilesBelow(service.data).size(), 1u + kUploads / 2);
}

TEST(ServiceHostile, ACrashInTheMiddleOfUploadsLosesNoAcceptedPictureAndShowsNoPartialOne) {
  auto service = std::make_unique<ServiceProcess>();
  ASSERT_TRUE(service->ok());
  // The path is copied because the successor reuses the folder; Crash sets keepData_, so the first
  // service's destructor leaves the folder in place.
  const fs::path data = service->data;
  constexpr int kUploads = 40;
  std::vector<std::tuple<std::string, std::string, std::string>> plans;
  for (int i = 0; i < kUploads; ++i)
    plans.emplace_back("12.12.2026", std::to_string(100 + i % 20) + ".jpg", FakeJpeg(1000000 + i * 1000, 100 + i));
  auto uploads = MakeUploads(plans);
  // A vector of int rather than vector<bool>, so each thread writes its own element; vector<bool>
  // packs bits, and writes to neighbouring bits would race.
  std::vector<int> accepted(kUploads, 0);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kUploads; ++i)
    threads.emplace_back([&, i] {
      HttpClient client(5000, 10000);
      accepted[i] = client.HttpPostForm(service->base + "/get.php", *uploads[i].form).ok() ? 1 : 0;
      ++done;
    });
  // Crash once a few have been answered and the rest are on their way.
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (done < 3 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Kills the service with SIGKILL once at least three uploads were answered, or after 10 seconds;
  // requests still running fail and count as not accepted.
  service->Crash();
  for (auto& t : threads) t.join();

  // What was left on disk: every file under a served name is one whole upload of that name.
  service::ServiceStore store(data);
  std::set<std::string> seen;
  for (const fs::path& p : FilesBelow(data)) {
    const std::string name = p.filename().string();
    if (!service::ValidFileName(name)) continue;  // a temporary file: never served
    const std::string bytes = ReadAll(p);
    // `whole` becomes true only when the file equals one complete upload of that same name; a
    // truncated file matches none of them.
    bool whole = false;
    for (const auto& u : uploads) whole = whole || (u.name == name && u.bytes == bytes);
    EXPECT_TRUE(whole) << p;
    seen.insert(name);
  }
  // The successor serves every accepted upload (the last accepted of each name may have been
  // overwritten by a later one that was also accepted).
  ServiceProcess successor("0.1.12", data);
  ASSERT_TRUE(successor.ok());
  HttpClient client;
  int acceptedCount = 0;
  // Every accepted upload must be served by the successor, with the bytes of one of the two
  // uploads that share its name.
  for (int i = 0; i < kUploads; ++i) {
    if (!accepted[i]) continue;
    ++acceptedCount;
    auto picture = client.HttpGet(successor.base + "/picture?file=" + uploads[i].name + "&path=12.12.2026");
    ASSERT_TRUE(picture.ok()) << i;
    bool ofThatName = false;
    for (const auto& u : uploads) ofThatName = ofThatName || (u.name == uploads[i].name && u.bytes == *picture);
    EXPECT_TRUE(ofThatName) << i;
  }
  // The crash waited for three answers, so at least three uploads must count as accepted.
  EXPECT_GE(acceptedCount, 3);
  // Once the successor has started, no file whose name begins with a dot may remain in the data
  // folder.
  for (const fs::path& p : FilesBelow(data)) EXPECT_NE(p.filename().string()[0], '.') << "left over: " << p;
}

}  // namespace
}  // namespace tv
