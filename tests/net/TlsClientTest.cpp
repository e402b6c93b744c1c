// https:// addresses: the client speaks TLS to a loopback server whose certificates are made by
// the test, verifies the chain and the host name, and refuses before sending a byte otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "Unit1/Unit1Network.h"
#include "framework/graphics/TBitmap.h"
#include "net/HttpClient.h"
#include "net/ScriptedServer.h"
#include "net/ServiceContract.h"
#include "net/TlsTestServer.h"
#include "support/TempFile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using test::TestCert;
using test::TlsTestServer;

// Content-Length 8 counts "0.1.13" plus its CRLF.
const char* kVersionReply = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n0.1.13\r\n";

// Each suite makes one test authority and one foreign authority. Only the test authority is
// written as a PEM file, which Client() uses as its sole trust anchor.
class TlsClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ca_ = new TestCert(TestCert::Authority("Tovalin Test CA"));
    other_ = new TestCert(TestCert::Authority("Someone Else's CA"));
    caFile_ = (test::ProcessTempDir() / "test-ca.pem").string();
    ca_->WritePem(caFile_);
  }
  static void TearDownTestSuite() {
    delete ca_;
    delete other_;
  }

  // The TlsTrust built from caFile_ makes these clients verify against the test authority instead
  // of the system store.
  static net::HttpClient Client() { return net::HttpClient(net::NetLimits{3000, 10000}, platform::TlsTrust{caFile_}); }
  // The host can be overridden, so cases can connect by IP address or by a differently cased name
  // while keeping the same port and path.
  static std::string Url(const TlsTestServer& s, const char* host = "localhost") {
    return "https://" + std::string(host) + ":" + std::to_string(s.port()) + "/version/serv.kv";
  }

  static inline TestCert* ca_ = nullptr;
  static inline TestCert* other_ = nullptr;
  static inline std::string caFile_;
};

TEST_F(TlsClient, AGoodCertificateCarriesTheSameBytesAsPlainHttp) {
  const TestCert cert = TestCert::Server("localhost", "DNS:localhost,IP:127.0.0.1", *ca_);
  TlsTestServer server(cert, kVersionReply);
  auto client = Client();
  // The three spellings exercise a case-insensitive name match and an IP subject-alternative-name
  // match. TlsTestServer answers once per connection and then closes, so each GET arrives on its
  // own handshake.
  for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1"}) {
    auto body = client.HttpGet(Url(server, host));
    ASSERT_TRUE(body.ok()) << host << ": " << net::NetErrorText(body.error());
    EXPECT_EQ(*body, "0.1.13\r\n");
  }
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Only the first request is compared in full; its Host header carries "localhost" and the port.
  EXPECT_EQ(requests[0], "GET /version/serv.kv HTTP/1.1\r\nContent-Type: text/html\r\nHost: localhost:" +
                             std::to_string(server.port()) +
                             "\r\nAccept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
}

TEST_F(TlsClient, AnUploadGoesOverTls) {
  const TestCert cert = TestCert::Server("localhost", "DNS:localhost", *ca_);
  TlsTestServer server(cert, "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nstored");
  // 100000 bytes is larger than the server's 16384-byte read buffer. The body therefore spans
  // several TLS reads, and the server relies on Content-Length to know when it has all of it.
  test::TempFile file("4000000000.jpg", std::string(100000, '\x5a'));
  net::FormData form;
  form.AddField("path", "12.12.2026");
  ASSERT_TRUE(form.AddFileField("myfile", file.path.string(), "application/octet-stream").ok());
  auto client = Client();
  auto reply = client.HttpPostForm("https://localhost:" + std::to_string(server.port()) + "/get.php", form);
  ASSERT_TRUE(reply.ok()) << net::NetErrorText(reply.error());
  EXPECT_EQ(*reply, "stored");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto headEnd = requests[0].find("\r\n\r\n") + 4;
  // The bytes after the head must match form.Length() exactly, so no body byte is lost or added.
  EXPECT_EQ(requests[0].size() - headEnd, form.Length());
  EXPECT_NE(requests[0].find(std::string(100000, '\x5a')), std::string::npos);
}

TEST_F(TlsClient, RefusesWhatDoesNotVerifyBeforeSendingAnything) {
  // TlsTestServer records a request only after a completed handshake. An empty Requests()
  // therefore shows the client refused during the handshake, before any of the request was sent.
  const struct {
    const char* what;
    TestCert cert;
    const char* host;
    bool systemStore;
  } cases[] = {
      {"another host's certificate", TestCert::Server("elsewhere.test", "DNS:elsewhere.test", *ca_), "localhost", false},
      {"a name but no address", TestCert::Server("localhost", "DNS:localhost", *ca_), "127.0.0.1", false},
      {"an untrusted authority", TestCert::Server("localhost", "DNS:localhost", *other_), "localhost", false},
      {"a self-signed certificate", TestCert::Authority("localhost"), "localhost", false},
      {"an expired certificate", TestCert::Server("localhost", "DNS:localhost", *ca_, -1), "localhost", false},
      {"the test authority is not in the system's store", TestCert::Server("localhost", "DNS:localhost", *ca_),
       "localhost", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TlsTestServer server(c.cert, kVersionReply);
    // The system-store case builds a client without a TlsTrust, so the test authority is unknown
    // to it.
    auto client = c.systemStore ? net::HttpClient(net::NetLimits{3000, 10000}) : Client();
    auto body = client.HttpGet(Url(server, c.host));
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(), net::NetError::TlsFailed);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(client.Connected());
  }
}

// The deaf reply makes ScriptedServer accept the TCP connection but never read, so the handshake
// gets no answer. With smaller limits than Client(), the client must report TimedOut in under 3 s.
TEST_F(TlsClient, AServiceThatNeverAnswersTheHandshakeTimesOut) {
  test::ScriptedServer server;
  test::Reply deaf;
  deaf.deaf = true;
  server.Script({deaf});
  server.Start();
  net::HttpClient client(net::NetLimits{500, 2000}, platform::TlsTrust{caFile_});
  const auto start = std::chrono::steady_clock::now();
  auto body = client.HttpGet("https://127.0.0.1:" + std::to_string(server.port()) + "/version/serv.kv");
  ASSERT_FALSE(body.ok());
  EXPECT_EQ(body.error(), net::NetError::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // The deaf connection keeps the server thread sleeping until stop_ is set; Stop sets it and
  // joins.
  server.Stop();
}

// This client has no explicit trust. It succeeds only because SSL_CERT_FILE points at the test
// authority.
TEST_F(TlsClient, TheSystemStoreCanBeReplacedThroughSslCertFile) {
  const TestCert cert = TestCert::Server("localhost", "DNS:localhost", *ca_);
  TlsTestServer server(cert, kVersionReply);
  const char* old = std::getenv("SSL_CERT_FILE");
  const std::string saved = old ? old : "";
  ::setenv("SSL_CERT_FILE", caFile_.c_str(), 1);
  net::HttpClient client(net::NetLimits{3000, 10000});
  auto body = client.HttpGet(Url(server));
  // The variable is restored before any assertion, so a failing check cannot leave it changed for
  // later tests.
  if (old) ::setenv("SSL_CERT_FILE", saved.c_str(), 1); else ::unsetenv("SSL_CERT_FILE");
  ASSERT_TRUE(body.ok()) << net::NetErrorText(body.error());
  EXPECT_EQ(*body, "0.1.13\r\n");
}

// The reply sets a Secure cookie s and a plain cookie p. The second request, which also goes over
// TLS, must carry both.
TEST_F(TlsClient, SecureCookiesGoOnlyOverTls) {
  const TestCert cert = TestCert::Server("localhost", "DNS:localhost", *ca_);
  TlsTestServer server(cert,
                       "HTTP/1.1 200 OK\r\nSet-Cookie: s=1; Secure\r\nSet-Cookie: p=2\r\nContent-Length: 2\r\n"
                       "Connection: close\r\n\r\nok");
  auto client = Client();
  ASSERT_TRUE(client.HttpGet(Url(server)).ok());
  ASSERT_TRUE(client.HttpGet(Url(server)).ok());
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[1].find("\r\nCookie: s=1; p=2\r\n"), std::string::npos) << requests[1];
  // With false as the last argument, the Secure cookie s is left out and only p=2 remains.
  EXPECT_EQ(client.Cookies().HeaderFor("localhost", "/version/serv.kv", net::CookieStore::Now(), false), "p=2");
}

// The program's callers show their usual failures for a service that does not verify.
TEST_F(TlsClient, TheCallersReportAnUnverifiedServiceAsTheirFailure) {
  // The certificate names elsewhere.test, so verification against localhost fails for every
  // caller.
  const TestCert cert = TestCert::Server("elsewhere.test", "DNS:elsewhere.test", *ca_);
  TlsTestServer server(cert, kVersionReply);
  const fs::path dir = test::ProcessTempDir() / "tls-callers";
  fs::create_directories(dir);
  const fs::path oldCwd = fs::current_path();
  // The callers run with the working directory in a private temporary folder, so anything they
  // write relative to it lands there. No ASSERT follows, so the restore at the end always runs.
  fs::current_path(dir);
  SetServiceBaseUrl("https://localhost:" + std::to_string(server.port()));

  std::vector<std::string> balloons;
  std::string clipboard;
  NetworkHooks hooks;
  // Each balloon is recorded as title|text|icon so the whole call sequence can be compared in one
  // check.
  hooks.ShowBalloon = [&](const std::string& title, const std::string& text, int icon, int) {
    balloons.push_back(title + "|" + text + "|" + std::to_string(icon));
  };
  hooks.HideMainForm = [] {};
  hooks.ProcessMessages = [] {};
  hooks.SetClipboardText = [&](const std::string& t) { clipboard = t; };
  hooks.OpenUrl = [](const std::string&) { return true; };
  hooks.English = [] { return true; };

  auto client = Client();
  bool pending = false, done = false;
  UpdateCheck(client, dir.string(), hooks, pending, done);
  // Exactly one error balloon with icon 2 is expected, and no update may be left pending.
  EXPECT_EQ(balloons, std::vector<std::string>{"Error|Error while checking updates.|2"});
  EXPECT_FALSE(pending);

  TBitmap picture(32, 24, pf24bit);
  // The upload must fail, put nothing on the clipboard, and reach the server with no request at
  // all.
  const auto uploaded = UploadImage(client, picture, "12.12.2026", hooks);
  EXPECT_FALSE(uploaded.ok());
  EXPECT_EQ(clipboard, "");
  EXPECT_TRUE(server.Requests().empty());

  SetServiceBaseUrl("http://localhost:8080");
  fs::current_path(oldCwd);
}

}  // namespace
}  // namespace tv
