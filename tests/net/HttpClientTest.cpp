// The HTTP client against real loopback servers scripted by each test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "net/HttpClient.h"
#include "net/ScriptedServer.h"
#include "support/TempFile.h"

namespace tv::net {
namespace {

using test::Reply;
using test::ScriptedServer;

const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// A form with a small file, as the upload builds it.
struct UploadForm {
  // A small file is enough here, since these tests check the request heads and the body length,
  // not large transfers.
  test::TempFile file{"1234567890.jpg", "JPEGBYTES"};
  FormData form{std::string("--------061912140307045")};
  UploadForm() {
    form.AddField("path", "19.06.2012");
    EXPECT_TRUE(form.AddFileField("myfile", file.path.string(), "application/octet-stream").ok());
  }
};

// The headers that close every request head, with the server's port in Host.
std::string Tail(const std::string& port) {
  return "Host: 127.0.0.1:" + port + "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n";
}

TEST(HttpClientWire, RequestHeadsAreExactBeforeAndAfterUploads) {
  ScriptedServer server;
  const std::string port = std::to_string(server.port());
  // The fourth answer is a 500, so the second upload fails and the test can show that the request
  // heads after a failure look the same as after a success.
  server.Script({{kOk}, {kOk}, {kOk}, {"HTTP/1.1 500 Broken\r\nContent-Length: 0\r\n\r\n"}, {kOk}});
  server.Start();
  HttpClient client;
  UploadForm upload;
  const std::string formType = "multipart/form-data; boundary=--------061912140307045";

  ASSERT_TRUE(client.HttpGet(server.Url("/version/serv.kv")).ok());
  ASSERT_TRUE(client.HttpPostForm(server.Url("/get.php"), upload.form).ok());
  ASSERT_TRUE(client.HttpGet(server.Url("/version/serv.kv")).ok());
  EXPECT_FALSE(client.HttpPostForm(server.Url("/get.php"), upload.form).ok());
  // The failed upload leaves the client's protocol version at HTTP/1.1.
  EXPECT_EQ(client.ProtocolVersion(), HttpVersion::Http11);
  ASSERT_TRUE(client.HttpGet(server.Url("/version/serv.kv")).ok());

  const auto r = server.Requests();
  ASSERT_EQ(r.size(), 5u);
  const std::string tail = Tail(port);
  // After an upload, GET requests carry keep-alive and the form's content type, where the first
  // GET had text/html.
  const std::string afterUpload = "GET /version/serv.kv HTTP/1.1\r\nConnection: keep-alive\r\nContent-Type: " + formType +
                                  "\r\n" + tail;
  // Uploads go out with an HTTP/1.0 request line, keep-alive and a Content-Length equal to the
  // form's Length().
  const std::string post = "POST /get.php HTTP/1.0\r\nConnection: keep-alive\r\nContent-Type: " + formType +
                           "\r\nContent-Length: " + std::to_string(upload.form.Length()) + "\r\n" + tail;
  const struct {
    const char* what;
    std::string expected;
  } cases[] = {
      {"first version check", "GET /version/serv.kv HTTP/1.1\r\nContent-Type: text/html\r\n" + tail},
      {"upload", post},
      {"version check after an upload", afterUpload},
      {"upload that fails", post},
      {"version check after a failed upload", afterUpload},
  };
  for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].head, cases[i].expected) << cases[i].what;

  // Every upload opened a connection of its own even though the GET before allowed keep-alive.
  EXPECT_NE(r[1].connection, r[0].connection);
  EXPECT_NE(r[3].connection, r[2].connection);
  // The server received exactly the bytes counted by Length().
  EXPECT_EQ(r[1].body.size(), upload.form.Length());
}

struct OutcomeCase {
  const char* what;
  std::string reply;
  bool ok;
  std::string body;
  NetError error = NetError::HttpStatus;
  // Zero means the test does not check the failure's status code.
  int code = 0;  // for failures with an answer
};

TEST(HttpClientWire, AnswersAreReadAndJudged) {
  // 8 bytes of "X-Long: " + 16375 'a' + CR = 16384 bytes before the LF, which is accepted. The
  // next line is one 'a' longer, 16385 bytes, which fails with LineTooLong. The CR counts towards
  // the limit.
  const std::string longLine16384 = "X-Long: " + std::string(16384 - 9, 'a') + "\r";  // 16384 bytes before LF
  const std::string longLine16385 = "X-Long: " + std::string(16384 - 8, 'a') + "\r";
  // Worth noting: a Location header turns even a 200 into Redirect; chunked is recognised only as
  // the whole last coding, so x-chunked is read to close; a body cut short of its Content-Length
  // is still accepted; 101 is not skipped the way 100 is; a status line without a number reports
  // code -1.
  const OutcomeCase cases[] = {
      {"content-length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, "hello"},
      {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", true, ""},
      {"100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nyes", true, "yes"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4;x=y\r\nWiki\r\n5\r\npedia\r\n0\r\nT: 1\r\n\r\n",
       true, "Wikipedia"},
      {"read to close", "HTTP/1.1 200 OK\r\n\r\nuntil the end", true, "until the end"},
      {"chunked last in a list", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, CHUNKED\r\n\r\n2\r\nab\r\n0\r\n\r\n",
       true, "ab"},
      {"a coding that only contains the word", "HTTP/1.1 200 OK\r\nTransfer-Encoding: x-chunked\r\n\r\n2\r\nab",
       true, "2\r\nab"},
      {"cut short after content-length", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nshort", true, "short"},
      {"continuation line and CR-less lines", "HTTP/1.1 200 OK\nX-A: 1\n  2\nContent-Length: 2\n\nok", true, "ok"},
      {"head line of 16384 bytes", "HTTP/1.1 200 OK\r\n" + longLine16384 + "\nContent-Length: 2\r\n\r\nok", true, "ok"},
      {"head line of 16385 bytes", "HTTP/1.1 200 OK\r\n" + longLine16385 + "\nContent-Length: 2\r\n\r\nok", false, "",
       NetError::LineTooLong},
      {"302 with Location", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", false, "",
       NetError::Redirect, 302},
      {"200 with Location", "HTTP/1.1 200 OK\r\nLocation: /elsewhere\r\nContent-Length: 2\r\n\r\nok", false, "",
       NetError::Redirect, 200},
      {"304", "HTTP/1.1 304 Not Modified\r\n\r\n", false, "", NetError::HttpStatus, 304},
      {"401", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 4\r\n\r\nauth", false, "", NetError::HttpStatus, 401},
      {"404 carries its body", "HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", false, "",
       NetError::HttpStatus, 404},
      {"101 is no 100", "HTTP/1.1 101 Switching\r\n\r\n", false, "", NetError::HttpStatus, 101},
      {"status without a number", "HTTP/1.1 OK\r\nContent-Length: 0\r\n\r\n", false, "", NetError::HttpStatus, -1},
      {"head cut off", "HTTP/1.1 200 OK\r\nContent-Le", false, "", NetError::HeadCutOff},
      {"chunked cut off", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", false, "",
       NetError::BadChunk},
  };
  for (const auto& c : cases) {
    ScriptedServer server;
    // Each reply closes the connection afterwards, which ends bodies that are read to close.
    server.Script({{c.reply, /*close=*/true}});
    server.Start();
    HttpClient client;
    auto result = client.HttpGet(server.Url("/version/serv.kv"));
    ASSERT_EQ(result.ok(), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(*result, c.body) << c.what;
    } else {
      EXPECT_EQ(result.error(), c.error) << c.what;
      if (c.code != 0) {
        EXPECT_EQ(client.LastFailure().code, c.code) << c.what;
      }
    }
    server.Stop();
    // Exactly one request per case, so no redirect is followed and no failure is retried.
    EXPECT_EQ(server.Requests().size(), 1u) << c.what << ": no second request";
  }
}

TEST(HttpClientWire, AFailureCarriesItsStatusLineAndBody) {
  ScriptedServer server;
  server.Script({{"HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing"}});
  server.Start();
  HttpClient client;
  ASSERT_FALSE(client.HttpGet(server.Url("/x")).ok());
  // The status line is kept without its CRLF, together with the body of the failure.
  EXPECT_EQ(client.LastFailure().statusLine, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(client.LastFailure().body, "missing");
}

TEST(HttpClientWire, KeepAliveRuleDecidesWhetherTheNextGetReusesTheConnection) {
  const struct {
    const char* what;
    std::string header;
    bool reused;
  } cases[] = {
      {"1.1, no Connection header", "", true},
      {"1.1, Connection: close", "Connection:  CLOSE \r\n", false},
      {"1.1, Proxy-Connection: close", "Proxy-Connection: close\r\n", false},
      {"1.1, Connection: closed (whole value compared)", "Connection: closed\r\n", true},
  };
  for (const auto& c : cases) {
    ScriptedServer server;
    server.Script({{"HTTP/1.1 200 OK\r\n" + c.header + "Content-Length: 2\r\n\r\nok"}, {kOk}});
    server.Start();
    HttpClient client;
    ASSERT_TRUE(client.HttpGet(server.Url("/a")).ok()) << c.what;
    EXPECT_EQ(client.Connected(), c.reused) << c.what;
    ASSERT_TRUE(client.HttpGet(server.Url("/b")).ok()) << c.what;
    const auto r = server.Requests();
    ASSERT_EQ(r.size(), 2u);
    // The server tells apart its accepted connections, so two equal values mean the second GET
    // reused the first socket.
    EXPECT_EQ(r[0].connection == r[1].connection, c.reused) << c.what;
  }
}

TEST(HttpClientWire, AnHttp10ExchangeKeepsTheConnectionOnlyWhenToldKeepAlive) {
  const struct {
    std::string header;
    bool kept;
  } cases[] = {{"", false}, {"Connection: Keep-Alive\r\n", true}, {"Proxy-Connection: keep-alive\r\n", true}};
  for (const auto& c : cases) {
    ScriptedServer server;
    server.Script({{"HTTP/1.0 200 OK\r\n" + c.header + "Content-Length: 2\r\n\r\nok"}});
    server.Start();
    HttpClient client;
    UploadForm upload;
    ASSERT_TRUE(client.HttpPostForm(server.Url("/get.php"), upload.form).ok());
    EXPECT_EQ(client.Connected(), c.kept) << c.header;
  }
}

TEST(HttpClientWire, AKeptConnectionTheServiceClosedIsReplacedWithoutFailing) {
  ScriptedServer server;
  // The first answer allows keep-alive, but the service closes right after sending it.
  server.Script({{kOk, /*close=*/true}, {kOk}});
  server.Start();
  HttpClient client;
  ASSERT_TRUE(client.HttpGet(server.Url("/a")).ok());
  // The pause lets the service's close arrive, so the second GET finds a kept connection that is
  // already dead and has to open a new one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto second = client.HttpGet(server.Url("/b"));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, "ok");
  const auto r = server.Requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NE(r[0].connection, r[1].connection);
}

TEST(HttpClientWire, CookiesSetByAnAnswerGoBackWithTheNextRequest) {
  ScriptedServer server;
  server.Script({{"HTTP/1.1 404 Not Found\r\nSet-Cookie: sid=42; Path=/\r\nSet-Cookie: lang=en\r\n"
                  "Set-cookie2: v=2; Path=/version\r\nSet-Cookie: tls=1; Secure\r\nContent-Length: 0\r\n\r\n"},
                 {kOk},
                 {kOk}});
  server.Start();
  HttpClient client;
  // A 404 still stores its cookies. Both Set-Cookie and Set-cookie2 are read, whatever the case of
  // the header name.
  EXPECT_FALSE(client.HttpGet(server.Url("/version/serv.kv")).ok());  // stored from failures too
  ASSERT_TRUE(client.HttpGet(server.Url("/version/serv.kv")).ok());
  ASSERT_TRUE(client.HttpGet(server.Url("/other")).ok());
  const auto r = server.Requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].head.find("Cookie:"), std::string::npos);
  // v=2 has Path=/version, and lang=en gets its path from /version/serv.kv. The Secure cookie
  // tls=1 is never sent over plain http.
  EXPECT_NE(r[1].head.find("\r\nCookie: sid=42; lang=en; v=2\r\n\r\n"), std::string::npos) << r[1].head;
  // Only sid=42, with Path=/, applies to /other.
  EXPECT_NE(r[2].head.find("\r\nCookie: sid=42\r\n\r\n"), std::string::npos) << r[2].head;
}

TEST(HttpClientWire, AServiceThatHangsEndsInTheTimeLimit) {
  // Larger than what the loopback buffers of both sides hold.
  const auto big = test::ProcessTempDir() / "big-upload.jpg";
  { std::ofstream create(big); }
  // 64 MiB is set with resize_file, without writing the bytes, and is far more than both sides'
  // buffers hold. A server that never reads therefore makes sending wait.
  std::filesystem::resize_file(big, 64u << 20);
  const struct {
    const char* what;
    bool silent;  // accepts and reads the request, never answers
    bool deaf;    // accepts and never reads
    bool post;
  } cases[] = {
      {"a GET nobody answers", true, false, false},
      {"an upload nobody takes", false, true, true},
  };
  for (const auto& c : cases) {
    ScriptedServer server;
    Reply hang;
    hang.silent = c.silent;
    hang.deaf = c.deaf;
    server.Script({hang});
    server.Start();
    // The 150 ms limit ends both cases: the silent server makes the client wait for an answer, and
    // the deaf one makes it wait for room to send.
    HttpClient client(/*timeLimitMs=*/150);
    FormData form;
    ASSERT_TRUE(form.AddFileField("myfile", big.string(), "application/octet-stream").ok());
    const auto start = std::chrono::steady_clock::now();
    auto result = c.post ? client.HttpPostForm(server.Url("/get.php"), form) : client.HttpGet(server.Url("/"));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), NetError::TimedOut) << c.what;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.what;
    EXPECT_FALSE(client.Connected()) << c.what;
    // A timed-out upload leaves the protocol version at HTTP/1.1.
    EXPECT_EQ(client.ProtocolVersion(), HttpVersion::Http11) << c.what;
  }
  std::filesystem::remove(big);
}

TEST(HttpClientWire, AFailureWhoseBodyNeverComesIsATimeOut) {
  ScriptedServer server;
  Reply stalled;
  // Only 3 of the 10 announced body bytes are sent, and the connection stays open.
  stalled.bytes = "HTTP/1.1 500 Broken\r\nContent-Length: 10\r\n\r\nabc";
  server.Script({stalled});
  server.Start();
  HttpClient client;  // the full limit: only the failure's own wait may end this
  const auto start = std::chrono::steady_clock::now();
  auto result = client.HttpGet(server.Url("/"));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), NetError::TimedOut);
  // The time taken must lie between the wait allowed for a failure's body and the full time limit,
  // which shows that the shorter wait is the one that ended the call.
  EXPECT_GE(took, std::chrono::milliseconds(kFailureBodyWaitMs - 50));
  EXPECT_LT(took, std::chrono::milliseconds(kNetTimeLimitMs));
}

TEST(HttpClientWire, ConnectingEndsInTheTimeLimitWhenTheServiceNeverAccepts) {
  // A listener whose queue is full drops further connection attempts, so they hang.
  ScriptedServer server(/*backlog=*/0);
  std::vector<int> fillers;
  // Four non-blocking connects fill the zero-length queue before the client tries.
  for (int i = 0; i < 4; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(server.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  HttpClient client(/*timeLimitMs=*/200);
  const auto start = std::chrono::steady_clock::now();
  auto result = client.HttpGet(server.Url("/"));
  const auto took = std::chrono::steady_clock::now() - start;
  // The fillers stay open until the time is measured, so the queue is full the whole time the
  // client waits.
  for (int fd : fillers) ::close(fd);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), NetError::TimedOut);
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST(HttpClientWire, FailuresBeforeAnyExchange) {
  const struct {
    const char* url;
    NetError error;
  } cases[] = {
      {"ftp://127.0.0.1/", NetError::BadUrl},
      {"http://no-such-host.invalid/", NetError::LookupFailed},
  };
  HttpClient client;
  for (const auto& c : cases) {
    auto result = client.HttpGet(c.url);
    ASSERT_FALSE(result.ok()) << c.url;
    EXPECT_EQ(result.error(), c.error) << c.url;
  }
  // A closed port: refused.
  std::uint16_t port;
  {
    // Destroying the server at the end of this block leaves its port without a listener.
    ScriptedServer gone;
    port = gone.port();
  }
  auto refused = client.HttpGet("http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), NetError::ConnectFailed);
}

TEST(HttpClientWire, LocalhostInAnyCaseReachesTheLoopbackAddress) {
  ScriptedServer server;
  server.Script({{kOk}});
  server.Start();
  HttpClient client;
  // The name is matched to loopback in any case, while the Host header keeps the spelling from the
  // URL.
  ASSERT_TRUE(client.HttpGet("http://LocalHost:" + std::to_string(server.port()) + "/").ok());
  EXPECT_NE(server.Requests()[0].head.find("Host: LocalHost:"), std::string::npos);
}

}  // namespace
}  // namespace tv::net
