/*
 * The picture upload and the update check as free functions over an HttpClient and a NetworkHooks
 * bundle, plus the main window's handlers that call them. MakeNetworkHooks binds each hook to the
 * tray icon, the application, the clipboard, the platform or the language switch, and every
 * handler builds a fresh bundle per call. UploadImage writes the picture as a JPEG, renames it
 * after its checksum, posts it with the date text and puts the viewing address on the clipboard.
 * UpdateCheck sets updatePending only after announcing a newer version, and BalloonClicked reads
 * and clears it, so a balloon click opens the download page only after such an announcement.
 */
#include "Unit1/Unit1Network.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "MFunit/MFunit.h"
#include "Unit1/ProgramDataFolder.h"
#include "Unit1/Unit1.h"
#include "controls/acSlider.h"
#include "framework/Application.h"
#include "framework/Clipboard.h"
#include "framework/Streams.h"
#include "framework/dialogs/Dialogs.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TJPEGImage.h"
#include "net/HttpClient.h"
#include "net/ServiceContract.h"
#include "platform/Platform.h"
#include "tray/TrayIcon.h"

namespace tv {
namespace {

// One language's title, text and icon kind for a tray balloon; Balloon picks between an English
// and a Russian one.
struct BalloonText {
  const char* title;
  const char* text;
  int icon;
};

// Shows the balloon in the current language, for the application's usual 10 seconds.
void Balloon(const NetworkHooks& hooks, const BalloonText& english, const BalloonText& russian) {
  // English() is the language switch's position: on means English.
  const BalloonText& b = hooks.English() ? english : russian;
  hooks.ShowBalloon(b.title, b.text, b.icon, kBalloonSeconds);
}

}  // namespace

// Uses the LC_TIME format of the environment's locale, falling back to the "C" locale; if neither
// can be created the zeroed buffer gives an empty string.
std::string ShortDateText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[128] = {0};
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  if (loc) {
    strftime_l(text, sizeof text, "%x", &local, loc);
    freelocale(loc);
  }
  return text;
}

// For example "19.06.2012" gives "19.06.2012.jpg" and "06/19/2012" gives "06-19-2012.jpg".
std::string WorkingFileName(const std::string& dateText) {
  std::string name = dateText;
  for (char& c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') c = '-';
  }
  // An empty name becomes "upload.jpg", and ".x" becomes "upload.x.jpg", so the name is never
  // empty and never starts with a dot.
  if (name.empty() || name[0] == '.') name.insert(0, "upload");
  return name + ".jpg";
}

Result<void, net::NetError> UploadImage(net::HttpClient& http, const TBitmap& picture, const std::string& dateText,
                                      const NetworkHooks& hooks) {
  // An empty picture counts as success: nothing is written or posted and the clipboard is left
  // alone.
  if (picture.Height() == 0 || picture.Width() == 0) return {};

  // The files this upload writes go whatever the outcome.
  const std::string workingFile = WorkingFileName(dateText);
  std::string namedFile;
  // Holds references, so the checksum name assigned at 172 is still seen when the destructor runs.
  // Only regular files are removed (judged by symlink_status), and removal errors are swallowed
  // through ec.
  struct Cleanup {
    const std::string& a;
    const std::string& b;
    ~Cleanup() {
      for (const std::string* name : {&a, &b}) {
        std::error_code ec;
        if (!name->empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(*name, ec)))
          std::filesystem::remove(*name, ec);
      }
    }
  } cleanup{workingFile, namedFile};

  try {
    // The picture goes through a BMP memory stream into a separate bitmap, and the JPEG is
    // assigned from that copy at quality 80.
    TMemoryStream bmp;
    picture.SaveToStream(bmp);
    bmp.SetPosition(0);
    TBitmap copy;
    copy.LoadFromStream(bmp);
    TJPEGImage jpeg;
    jpeg.Assign(copy);
    jpeg.SetCompressionQuality(80);
    jpeg.SaveToFile(workingFile);
  } catch (const std::exception&) {
    return Err{net::NetError::FileWriteFailed};
  }

  // The checksum text names the uploaded file and, with ".jpg", appears in the clipboard address
  // at 186.
  const std::string checksumText = std::to_string(FileChecksum(workingFile));
  namedFile = checksumText + ".jpg";
  std::error_code ec;
  std::filesystem::rename(workingFile, namedFile, ec);  // a failure shows when the file is opened

  {
    net::FormData form;
    form.AddField("path", dateText);
    if (auto added = form.AddFileField("myfile", namedFile, "application/octet-stream"); !added)
      return Err{added.error()};
    http.Request.ContentType = "multipart/form-data";
    if (auto posted = http.HttpPostForm(ServiceBaseUrl() + "/get.php", form); !posted) return Err{posted.error()};
  }

  hooks.ProcessMessages();
  // With checksum text 12345 and date 19.06.2012 this gives ServiceBaseUrl() +
  // "/index2.html?file=12345.jpg&path=19.06.2012".
  hooks.SetClipboardText(ServiceBaseUrl() + "/index2.html?file=" + checksumText + ".jpg&path=" + dateText);
  hooks.HideMainForm();
  Balloon(hooks, {"Success!", "Url to your image has been copied to clipboard.\r\nUse CTRL+V to insert.", kBalloonInfo},
          {"Изображение добавлено",
           "Ссылка на изображение скопирована в буфер.\r\nИспользуйте CTRL+V, чтобы вставить изображение .",
           kBalloonInfo});
  return {};
}

// "0.1.12" passes: six characters with digits at indexes 0, 2, 4 and 5. "1.2.3" is too short.
// Indexes 1 and 3 are not checked.
bool VersionLineValid(const std::string& line) {
  const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
  return line.size() >= 6 && digit(0) && digit(2) && digit(4) && digit(5);
}

// ownVersion must have at least six characters, and its indexes 4-5 must parse with stoi. For
// example own "0.1.12" against server "0.1.13": the first two characters match and 12 < 13 gives
// true. Against "0.2.05", '1' < '2' already gives true.
bool CompareVersion(const std::string& serverLine, const std::string& ownVersion) {
  if (ownVersion[0] < serverLine[0]) return true;
  if (ownVersion[2] < serverLine[2]) return true;
  return std::stoi(ownVersion.substr(4, 2)) < std::stoi(serverLine.substr(4, 2));
}

void UpdateCheck(net::HttpClient& http, const std::string& folder, const NetworkHooks& hooks, bool& updatePending,
                 bool& startupCheckDone) {
  // Set before any step, so it stays true even when the check fails.
  startupCheckDone = true;
  // Returns void, so "return failed();" shows the error balloon and ends the check.
  auto failed = [&] {
    Balloon(hooks, {"Error", "Error while checking updates.", kBalloonWarning},
            {"Ошибка", "Не удалось проверить обновления.", kBalloonError});
  };

  hooks.ProcessMessages();
  auto bytes = http.HttpGet(ServiceBaseUrl() + "/version/serv.kv");
  if (!bytes) return failed();

  // The download is written to the folder and read back, and only the text before the first CR or
  // LF is used.
  const std::filesystem::path copy = std::filesystem::path(folder) / "serv.kv";
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (!out.flush()) return failed();
  }
  std::string line;
  {
    std::ifstream in(copy, std::ios::binary);
    if (!in) return failed();
    char c;
    while (in.get(c) && c != '\r' && c != '\n') line += c;
  }
  if (!VersionLineValid(line)) return failed();
  // No newer version: returns without a balloon, and serv.kv stays in the folder.
  if (!CompareVersion(line, kOwnVersion)) return;

  Balloon(hooks,
          {"Update required", "Updates available for the programm\r\nClick there to go to the download page.",
           kBalloonWarning},
          {"Доступны Обновления",
           "Доступны обновления для вашей программы\r\nКликните здесь чтобы перейти на страницу скачивания.",
           kBalloonWarning});
  std::error_code ec;
  std::filesystem::remove(copy, ec);
  // Set after the announcement so that the next balloon click opens the download page.
  updatePending = true;
}

void BalloonClicked(bool& updatePending, const NetworkHooks& hooks) {
  // Without a pending update, clicks on other balloons, such as the upload's success balloon, do
  // nothing.
  if (!updatePending) return;
  hooks.OpenUrl(ServiceBaseUrl() + "/#update");
  updatePending = false;
}

// ---- the main window's handlers -----------------------------------------------------------------

NetworkHooks TForm1::MakeNetworkHooks() {
  // The int icon kind is cast to TBalloonIconKind and the seconds to an 8-bit count.
  NetworkHooks hooks;
  hooks.ShowBalloon = [this](const std::string& title, const std::string& text, int icon, int secs) {
    TrayIcon1->ShowBalloonHint(title, text, static_cast<TBalloonIconKind>(icon), static_cast<std::uint8_t>(secs));
  };
  hooks.HideMainForm = [this] { TrayIcon1->HideMainForm(); };
  hooks.ProcessMessages = [] { Application->ProcessMessages(); };
  hooks.SetClipboardText = [](const std::string& text) { Clipboard()->SetAsText(text); };
  hooks.OpenUrl = [](const std::string& url) { return platform::GetPlatform().OpenUrl(url); };
  hooks.English = [this] { return sSlider1->SliderOn(); };
  return hooks;
}

Result<void, net::NetError> TForm1::UploadImage() {
  // The date text is taken from the current local time.
  return ::tv::UploadImage(IdHTTP1, Picture(), ShortDateText(std::time(nullptr)), MakeNetworkHooks());
}

void TForm1::ToolButton4Click(TObject*) {
  // A failed Result shows a message in the switch's language.
  if (!UploadImage())
    MessageBox(sSlider1->SliderOn() ? "Uploading error #2" : "Ошибка загрузки #2", Application->Title(), MB_OK);
}

void TForm1::C1Click(TObject*) {
  // serv.kv goes into ProgramDataFolder(), and the form's UpdatePending and StartupCheckDone flags
  // take the results.
  UpdateCheck(IdHTTP1, ProgramDataFolder(), MakeNetworkHooks(), UpdatePending, StartupCheckDone);
}

void TForm1::TrayIcon1BalloonHintClick(TObject*) { BalloonClicked(UpdatePending, MakeNetworkHooks()); }

}  // namespace tv
