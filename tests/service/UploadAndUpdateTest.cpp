// "Send Image" and the update check against the real tovalin-service on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "MFunit/MFunit.h"
#include "ServiceStore.h"
#include "Unit1/Unit1Network.h"
#include "app/EditorFixture.h"
#include "framework/controls/TLabel.h"
#include "framework/dialogs/TMessageForm.h"
#include "framework/dialogs/TPopupMenu.h"
#include "framework/graphics/TJPEGImage.h"
#include "net/HttpClient.h"
#include "net/ScriptedServer.h"
#include "net/ServiceContract.h"
#include "service/ServiceProcess.h"
#include "tray/TrayIcon.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using test::ServiceProcess;

// Records what the upload and the check asked of the window and the tray, in order.
struct HookLog {
  std::vector<std::string> calls;
  std::vector<std::string> balloons;  // "title|text|icon|seconds"
  std::string clipboard;
  std::vector<std::string> urls;
  bool english = true;

  // Each callback records its name in `calls` in order and captures `this`, so the log must
  // outlive the hooks. OpenUrl always reports success.
  NetworkHooks Hooks() {
    NetworkHooks h;
    h.ShowBalloon = [this](const std::string& title, const std::string& text, int icon, int secs) {
      calls.push_back("balloon");
      balloons.push_back(title + "|" + text + "|" + std::to_string(icon) + "|" + std::to_string(secs));
    };
    h.HideMainForm = [this] { calls.push_back("hide"); };
    h.ProcessMessages = [this] { calls.push_back("messages"); };
    h.SetClipboardText = [this](const std::string& t) {
      calls.push_back("clipboard");
      clipboard = t;
    };
    h.OpenUrl = [this](const std::string& u) {
      urls.push_back(u);
      return true;
    };
    h.English = [this] { return english; };
    return h;
  }
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ServiceFixture : public testing::EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    ASSERT_TRUE(service.ok());
    SetServiceBaseUrl(service.base);
  }
  void TearDown() override {
    SetServiceBaseUrl("http://localhost:8080");
    EditorFixture::TearDown();
  }
  ServiceProcess service;
};

class SendImage : public ServiceFixture {};

TEST_F(SendImage, StoresThePictureUnderItsChecksumAndPutsItsPageOnTheClipboard) {
  Capture();
  const std::string date = ShortDateText(std::time(nullptr));
  // Encodes the captured picture at quality 80, giving the exact bytes the service must store.
  auto jpeg = TJPEGImage::Encode(Form1->Picture(), 80);
  ASSERT_TRUE(jpeg.ok());
  const std::string expectedBytes(jpeg->begin(), jpeg->end());

  // The click must show no message box.
  EXPECT_TRUE(Boxes([&] { ClickControl(Form1->ToolButton4); }).empty());
  const std::string address = fake->ClipboardText();
  const std::string prefix = service.base + "/index2.html?file=";
  ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
  // The name lies between the prefix and "&path=", e.g.
  // "…/index2.html?file=123.jpg&path=19.06.2012" gives "123.jpg".
  const std::string name = address.substr(prefix.size(), address.find("&path=") - prefix.size());
  // The path part is today's short date as the program formats it, unencoded.
  EXPECT_EQ(address.substr(address.find("&path=") + 6), date);
  EXPECT_FALSE(Form1->Visible()) << "the main window is in the tray";
  EXPECT_TRUE(WorkFilesNow().empty()) << "working files are removed";

  service::ServiceStore store(service.data);
  const auto stored = store.Load(date, name);
  ASSERT_TRUE(stored.has_value()) << name;
  EXPECT_TRUE(*stored == expectedBytes);
  // FileChecksum takes a path, so the stored bytes are written to a file first; the name must be
  // that checksum followed by ".jpg".
  const fs::path copy = workDir / "copy.bin";
  std::ofstream(copy, std::ios::binary) << *stored;
  EXPECT_EQ(name, std::to_string(FileChecksum(copy.string())) + ".jpg");
  fs::remove(copy);

  // The address opens a page that shows the picture.
  net::HttpClient browser;
  auto page = browser.HttpGet(address);
  ASSERT_TRUE(page.ok());
  EXPECT_NE(page->find("<img src=\"/picture?file=" + name), std::string::npos);

  // The same picture again gives the same address.
  Form1->Show();
  // The clipboard is emptied, so a matching address afterwards shows that the second upload wrote
  // it.
  fake->SetClipboardText("");
  ClickControl(Form1->ToolButton4);
  EXPECT_EQ(fake->ClipboardText(), address);
}

TEST_F(SendImage, AnUnreachableServiceShowsErrorTwoAndLeavesNothingBehind) {
  Capture();
  std::uint16_t port;
  {
    // The scripted server is destroyed at the end of this block, leaving its port with nobody
    // listening.
    test::ScriptedServer closed;  // a port nobody listens on once it is gone
    port = closed.port();
  }
  SetServiceBaseUrl("http://127.0.0.1:" + std::to_string(port));
  fake->SetClipboardText("before");
  const auto boxes = Boxes([&] { ClickControl(Form1->ToolButton4); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].second, "Uploading error #2");
  // A failed upload leaves the clipboard untouched, keeps the main window visible and removes its
  // working file.
  EXPECT_EQ(fake->ClipboardText(), "before");
  EXPECT_TRUE(Form1->Visible());
  EXPECT_TRUE(WorkFilesNow().empty());
}

TEST_F(SendImage, AWorkingFileThatCannotBeWrittenFailsAndLeavesWhatWasThere) {
  Capture();
  // A folder at the working file's path makes writing fail: the result is FileWriteFailed, no hook
  // is called, and the folder stays.
  fs::create_directories(workDir / WorkingFileName("19.06.2012"));  // a folder in the file's place
  HookLog log;
  auto result = UploadImage(Form1->IdHTTP1, Form1->Picture(), "19.06.2012", log.Hooks());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), net::NetError::FileWriteFailed);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(WorkFilesNow(), std::vector<std::string>{WorkingFileName("19.06.2012")});
}

TEST_F(SendImage, UnderALocaleWhoseShortDateHoldsASlashTheUploadSucceeds) {
  Capture();
  // LC_ALL is saved, set to C just long enough to format the date, and then restored or unset as
  // it was before.
  const char* old = std::getenv("LC_ALL");
  const std::string saved = old ? old : "";
  ::setenv("LC_ALL", "C", 1);  // the C locale writes the short date as MM/DD/YY
  const std::string date = ShortDateText(std::time(nullptr));
  if (old) ::setenv("LC_ALL", saved.c_str(), 1); else ::unsetenv("LC_ALL");
  ASSERT_NE(date.find('/'), std::string::npos) << date;

  for (bool english : {true, false}) {
    HookLog log;
    log.english = english;
    auto result = UploadImage(Form1->IdHTTP1, Form1->Picture(), date, log.Hooks());
    ASSERT_TRUE(result.ok());
    // On success the hooks run in this order: messages, clipboard, hide, balloon.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"messages", "clipboard", "hide", "balloon"}));
    // The clipboard ends in "&path=" and the date as it is, e.g. "…&path=12/12/26"; the last
    // date.size() + 6 characters are compared.
    EXPECT_EQ(log.clipboard.substr(log.clipboard.size() - date.size() - 6), "&path=" + date);
    EXPECT_EQ(log.balloons[0],
              english ? "Success!|Url to your image has been copied to clipboard.\r\nUse CTRL+V to insert.|1|10"
                      : "Изображение добавлено|Ссылка на изображение скопирована в буфер.\r\nИспользуйте CTRL+V, "
                        "чтобы вставить изображение .|1|10");
    EXPECT_TRUE(WorkFilesNow().empty());
  }
  // The working file name swaps slashes for hyphens and keeps dots.
  EXPECT_EQ(WorkingFileName("12/12/26"), "12-12-26.jpg");
  EXPECT_EQ(WorkingFileName("19.06.2012"), "19.06.2012.jpg");
}

TEST_F(SendImage, AnUploadStartedWhileAnotherLetsMessagesRunLeavesBothWhole) {
  Capture();
  HookLog outer, inner;
  bool nestedOk = false;
  NetworkHooks hooks = outer.Hooks();
  // The message step runs a second upload of the same picture inside the first, as a second click
  // would while the first waits.
  hooks.ProcessMessages = [&] {
    // A second "Send Image" of the same picture handled in the middle of the first.
    nestedOk = UploadImage(Form1->IdHTTP1, Form1->Picture(), "19.06.2012", inner.Hooks()).ok();
  };
  ASSERT_TRUE(UploadImage(Form1->IdHTTP1, Form1->Picture(), "19.06.2012", hooks).ok());
  EXPECT_TRUE(nestedOk);
  // Both uploads give the same address; the inner one writes its balloon to its own log, so the
  // outer log holds only one.
  EXPECT_EQ(outer.clipboard, inner.clipboard);
  EXPECT_EQ(outer.balloons.size(), 1u);
  EXPECT_TRUE(WorkFilesNow().empty());
}

TEST_F(SendImage, AnEmptyPictureDoesNothing) {
  TBitmap empty;
  HookLog log;
  // A default TBitmap is empty: the upload reports success, calls no hook and stores nothing.
  EXPECT_TRUE(UploadImage(Form1->IdHTTP1, empty, "19.06.2012", log.Hooks()).ok());
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(service::ServiceStore(service.data).Load("19.06.2012", "0.jpg") == std::nullopt);
}

// ---- update check ------------------------------------------------------------------------------

const char* const kUpdateEn = "Update required|Updates available for the programm\r\nClick there to go to the download page.|2|10";
// Each entry reads "title|text|icon|seconds", as HookLog records balloons.
const char* const kUpdateRu =
    "Доступны Обновления|Доступны обновления для вашей программы\r\nКликните здесь чтобы перейти на страницу "
    "скачивания.|2|10";
const char* const kErrorEn = "Error|Error while checking updates.|2|10";
const char* const kErrorRu = "Ошибка|Не удалось проверить обновления.|3|10";

TEST(UpdateCheckTest, VersionLinesFromTheRealService) {
  const struct {
    const char* version;  // "" = unreachable
    bool english;
    const char* balloon;  // nullptr = none
    bool copyStays;
  } cases[] = {
      {"0.1.13", true, kUpdateEn, false},
      {"0.1.13", false, kUpdateRu, false},
      {"0.1.12", true, nullptr, true},
      {"1.0.00", true, kUpdateEn, false},
      {"0.0.99", true, kUpdateEn, false},  // a larger own value earlier does not stop the comparison
      {"0.1.5", true, kErrorEn, true},
      {"", true, kErrorEn, false},
      {"", false, kErrorRu, false},
  };
  // One folder per test process, emptied before each case, stands in for the program folder where
  // the serv.kv copy is written.
  const fs::path folder = fs::temp_directory_path() / ("tovalin-update-" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version) + (c.english ? " en" : " ru"));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::unique_ptr<ServiceProcess> service;
    // An empty version string means no service: the address is a port that nobody listens on.
    if (*c.version) {
      service = std::make_unique<ServiceProcess>(c.version);
      ASSERT_TRUE(service->ok());
      SetServiceBaseUrl(service->base);
    } else {
      std::uint16_t port;
      {
        test::ScriptedServer closed;
        port = closed.port();
      }
      SetServiceBaseUrl("http://127.0.0.1:" + std::to_string(port));
    }
    net::HttpClient http;
    HookLog log;
    log.english = c.english;
    bool pending = false, startupDone = false;
    // startupDone is set in every case, and pending only when an update balloon was shown. The
    // serv.kv copy stays only for "0.1.12" and "0.1.5".
    UpdateCheck(http, folder.string(), log.Hooks(), pending, startupDone);
    EXPECT_TRUE(startupDone);
    if (c.balloon) {
      ASSERT_EQ(log.balloons.size(), 1u);
      EXPECT_EQ(log.balloons[0], c.balloon);
    } else {
      EXPECT_TRUE(log.balloons.empty());
    }
    // Comparing pointers works because the table holds the very same pointers as kUpdateEn and
    // kUpdateRu.
    const bool update = c.balloon == kUpdateEn || c.balloon == kUpdateRu;
    EXPECT_EQ(pending, update);
    EXPECT_EQ(fs::exists(folder / "serv.kv"), c.copyStays);

    // A click on the balloon opens the update page once, and only after an update was found.
    BalloonClicked(pending, log.Hooks());
    BalloonClicked(pending, log.Hooks());
    EXPECT_EQ(log.urls, update ? std::vector<std::string>{ServiceBaseUrl() + "/#update"} : std::vector<std::string>{});
  }
  fs::remove_all(folder);
  SetServiceBaseUrl("http://localhost:8080");
}

TEST(UpdateCheckTest, CompareVersionLooksAtPositionsOneThreeAndFiveSix) {
  const struct {
    const char* server;
    bool newer;
  } cases[] = {{"0.1.13", true},  {"0.1.12", false}, {"1.0.00", true},  {"0.0.99", true},
               {"0.1.11", false}, {"0.2.00", true},  {"0x1y12", false}, {"0.1.12 beta", false}};
  for (const auto& c : cases) {
    // "0x1y12" and "0.1.12 beta" count as valid lines. Against the own "0.1.12", "0.0.99" counts
    // as newer: its third character is smaller, but positions five and six give 99 against 12.
    ASSERT_TRUE(VersionLineValid(c.server)) << c.server;
    EXPECT_EQ(CompareVersion(c.server, kOwnVersion), c.newer) << c.server;
  }
  // Refused lines: one too short, an empty one, and ones with a non-digit or a space where a digit
  // is read.
  for (const char* bad : {"0.1.5", "", "a.1.12", "0.1.1x", "0.1. 2"}) EXPECT_FALSE(VersionLineValid(bad)) << bad;
}

class CheckUpdatesHandler : public ServiceFixture {
 protected:
  // The balloons the tray has shown, as "title|text|icon flags|ms".
  std::vector<std::string> Balloons() const {
    // Keeps only the shell calls that carry a balloon with text. The timeout is uTimeout, so ten
    // seconds appears here as 10000.
    std::vector<std::string> out;
    for (const auto& call : fake->ShellCalls())
      if ((call.data.uFlags & NIF_INFO) && !call.data.szInfo.empty())
        out.push_back(call.data.szInfoTitle + "|" + call.data.szInfo + "|" + std::to_string(call.data.dwInfoFlags) +
                      "|" + std::to_string(call.data.uTimeout));
    return out;
  }
};

TEST_F(SendImage, TheSuccessBalloonFollowsTheUpdateCheckOfTheHiding) {
  Capture();
  fake->ClearShellCalls();
  ClickControl(Form1->ToolButton4);
  std::vector<std::string> balloons;
  for (const auto& call : fake->ShellCalls())
    if ((call.data.uFlags & NIF_INFO) && !call.data.szInfo.empty()) balloons.push_back(call.data.szInfoTitle);
  // The service publishes this program's own version: the check shows nothing.
  EXPECT_EQ(balloons, std::vector<std::string>{"Success!"});
  // The upload hid the window, and the update check that followed the hiding ran; StartupCheckDone
  // shows it ran.
  EXPECT_FALSE(Form1->Visible());
  EXPECT_TRUE(StartupCheckDone);
}

TEST_F(CheckUpdatesHandler, TheMenuCheckKeepsItsCopyInTheProgramFolderAndTheBalloonClickOpensThePage) {
  // Putting the executable in workDir makes the check write its serv.kv copy there.
  fake->SetExecutablePath((workDir / "Tovalin").string());
  Form1->C1Click(nullptr);
  EXPECT_TRUE(StartupCheckDone);
  EXPECT_FALSE(UpdatePending);
  // The default service publishes "0.1.12", so no update is found, the copy stays with its CRLF,
  // and a balloon click opens nothing.
  EXPECT_EQ(ReadFile(workDir / "serv.kv"), "0.1.12\r\n");
  Form1->TrayIcon1BalloonHintClick(nullptr);
  EXPECT_TRUE(fake->OpenedUrls().empty());
}

TEST_F(CheckUpdatesHandler, ANewerVersionShowsTheBalloonWhoseClickOpensTheUpdatePageOnce) {
  ServiceProcess newer("0.1.13");
  ASSERT_TRUE(newer.ok());
  SetServiceBaseUrl(newer.base);
  fake->SetExecutablePath((workDir / "Tovalin").string());
  fake->ClearShellCalls();
  // The same text as in the hook tests, but the tray shows the ten seconds as 10000.
  Form1->C1->Click();
  EXPECT_EQ(Balloons(), std::vector<std::string>{std::string("Update required|Updates available for the programm\r\n"
                                                             "Click there to go to the download page.|2|10000")});
  EXPECT_TRUE(UpdatePending);
  EXPECT_FALSE(fs::exists(workDir / "serv.kv"));
  // Two tray clicks, each followed by processing messages; only the first opens the page, since it
  // clears UpdatePending.
  for (int i = 0; i < 2; ++i) {
    fake->TrayNotify(Form1->TrayIcon1->TrayId(), NIN_BALLOONUSERCLICK);
    app->ProcessMessages();
  }
  EXPECT_EQ(fake->OpenedUrls(), std::vector<std::string>{newer.base + "/#update"});
  EXPECT_FALSE(UpdatePending);
  Form1->IdHTTP1.Disconnect();  // the service would wait for the kept connection when it stops
}

TEST_F(CheckUpdatesHandler, AnUnreachableServiceShowsTheFailureBalloon) {
  std::uint16_t port;
  {
    test::ScriptedServer closed;
    port = closed.port();
  }
  SetServiceBaseUrl("http://127.0.0.1:" + std::to_string(port));
  fake->ClearShellCalls();
  Form1->C1->Click();
  // An unreachable service gives only the English error balloon, with flags 2 and 10000 ms.
  EXPECT_EQ(Balloons(), std::vector<std::string>{"Error|Error while checking updates.|2|10000"});
}

}  // namespace
}  // namespace tv
