// The upload and the update check against loopback services that misbehave: each ends within
// the time limits with the failure its caller shows, and the picture, the settings file and the
// files beside them are as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "Unit1/Unit1Network.h"
#include "framework/graphics/TBitmap.h"
#include "net/HttpClient.h"
#include "net/ScriptedServer.h"
#include "net/ServiceContract.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each wait for the service, and each exchange as a whole.
constexpr int kWaitMs = 1500;
constexpr int kExchangeMs = 4000;
// Room for a loaded machine on top of the limits.
constexpr auto kSlack = std::chrono::milliseconds(2500);

struct Fault {
  const char* what;
  test::Reply reply;
  bool refuse = false;
};

std::vector<Fault> Faults() {
  // 16385 bytes before the LF, the CR counted.
  const std::string longLine = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(16385 - 9, 'a') + "\r\n\r\n0.1.13\r\n";
  std::vector<Fault> faults;
  faults.push_back({"refuses the connection", {}, true});
  faults.push_back({"accepts and never answers", {"", false, true}});
  faults.push_back({"sends half a head and closes", {"HTTP/1.1 200 OK\r\nContent-Len", true}});
  faults.push_back({"redirects",
                    {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/version/serv.kv\r\nContent-Length: 8\r\n\r\n"
                     "0.1.13\r\n"}});
  faults.push_back({"sends a 16385-byte line", {longLine}});
  test::Reply drip{"HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n0.1.13\r\n"};
  drip.dripMs = 1000;
  faults.push_back({"drips one byte a second", drip});
  faults.push_back({"closes in the middle of a chunk",
                    {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n0.1.", true}});
  return faults;
}

// A loopback port nobody listens on any more.
std::uint16_t ClosedPort() {
  test::ScriptedServer gone;
  return gone.port();
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = ReadFile(e.path());
  return files;
}

class ClientFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tovalin-faults-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // What the user had: the settings, the last version file, a picture saved earlier.
    std::ofstream(dir_ / "Settings.ini", std::ios::binary) << "[Settings]\r\nHotkey=3\r\nLanguage=1\r\n";
    std::ofstream(dir_ / "serv.kv", std::ios::binary) << "0.1.12\r\n";
    std::ofstream(dir_ / "saved.jpg", std::ios::binary) << "\xFF\xD8\xFF picture";
  }
  void TearDown() override {
    SetServiceBaseUrl("http://localhost:8080");
    fs::current_path(oldCwd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Points the service address at a server scripted with the fault (or at a closed port).
  std::unique_ptr<test::ScriptedServer> Serve(const Fault& f) {
    if (f.refuse) {
      SetServiceBaseUrl("http://127.0.0.1:" + std::to_string(ClosedPort()));
      return nullptr;
    }
    auto server = std::make_unique<test::ScriptedServer>();
    server->Script({f.reply});
    server->Start();
    SetServiceBaseUrl("http://127.0.0.1:" + std::to_string(server->port()));
    return server;
  }

  NetworkHooks Hooks() {
    NetworkHooks h;
    h.ShowBalloon = [this](const std::string& title, const std::string& text, int icon, int secs) {
      balloons_.push_back(title + "|" + text + "|" + std::to_string(icon) + "|" + std::to_string(secs));
    };
    h.HideMainForm = [this] { hidden_ = true; };
    h.ProcessMessages = [] {};
    h.SetClipboardText = [this](const std::string& t) { clipboard_ = t; };
    h.OpenUrl = [](const std::string&) { return true; };
    h.English = [] { return true; };
    return h;
  }

  fs::path oldCwd_, dir_;
  std::vector<std::string> balloons_;
  std::string clipboard_;
  bool hidden_ = false;
};

TEST_F(ClientFaults, TheUpdateCheckEndsInItsFailureBalloonAndKeepsEverything) {
  for (const Fault& f : Faults()) {
    SCOPED_TRACE(f.what);
    balloons_.clear();
    const auto before = Files(dir_);
    auto server = Serve(f);
    net::HttpClient http(kWaitMs, kExchangeMs);
    bool pending = false, done = false;
    const auto start = Clock::now();
    UpdateCheck(http, dir_.string(), Hooks(), pending, done);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kExchangeMs) + kSlack);
    EXPECT_EQ(balloons_, std::vector<std::string>{"Error|Error while checking updates.|2|10"});
    EXPECT_FALSE(pending);
    EXPECT_EQ(Files(dir_), before);
    if (server) {
      server->Stop();
      EXPECT_LE(server->Requests().size(), 1u) << "a redirect is not followed";
    }
  }
}

TEST_F(ClientFaults, TheUploadFailsLeavingThePictureTheClipboardAndTheFilesAlone) {
  TBitmap picture(64, 48, pf24bit);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) picture.SetPixelColor(x, y, static_cast<TColor>((x * 4) | (y * 5) << 8));
  const TBitmap original(picture);
  for (const Fault& f : Faults()) {
    SCOPED_TRACE(f.what);
    balloons_.clear();
    clipboard_.clear();
    hidden_ = false;
    const auto before = Files(dir_);
    auto server = Serve(f);
    net::HttpClient http(kWaitMs, kExchangeMs);
    const auto start = Clock::now();
    const auto result = UploadImage(http, picture, "12.12.2026", Hooks());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kExchangeMs) + kSlack);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(clipboard_, "");
    EXPECT_TRUE(balloons_.empty());
    EXPECT_FALSE(hidden_);
    EXPECT_TRUE(picture.SamePixels(original));
    EXPECT_EQ(Files(dir_), before);
    if (server) {
      server->Stop();
      EXPECT_LE(server->Requests().size(), 1u);
    }
  }
}

}  // namespace
}  // namespace tv
