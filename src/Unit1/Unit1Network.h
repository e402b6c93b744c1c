#pragma once
// The upload of the picture and the update check, written against the little they need from the
// main window and the tray, so they run the same under the program and under tests.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "net/NetError.h"
#include "platform/Result.h"

namespace tv {

class TBitmap;
namespace net {
class HttpClient;
}

// Balloon icon kinds.
enum : int { kBalloonNone = 0, kBalloonInfo = 1, kBalloonWarning = 2, kBalloonError = 3 };
constexpr int kBalloonSeconds = 10;
constexpr const char* kOwnVersion = "0.1.12";

struct NetworkHooks {
  std::function<void(const std::string& title, const std::string& text, int iconKind, int timeoutSecs)> ShowBalloon;
  std::function<void()> HideMainForm;
  std::function<void()> ProcessMessages;
  std::function<void(const std::string& text)> SetClipboardText;
  std::function<bool(const std::string& url)> OpenUrl;
  std::function<bool()> English;
};

// The date in the locale's short date format (LC_TIME), e.g. 19.06.2012 or 06/19/2012.
std::string ShortDateText(std::time_t when);
// A file name made from the date text that every file system takes: characters other than
// letters, digits, '.', '-' and '_' become '-'.
std::string WorkingFileName(const std::string& dateText);

// Sends the picture to the service and puts its page's address on the clipboard. Working files
// live in the current directory and are removed whether the upload succeeds or fails.
// FileWriteFailed when the JPEG cannot be written; otherwise the failure of the exchange.
Result<void, net::NetError> UploadImage(net::HttpClient& http, const TBitmap& picture, const std::string& dateText,
                                      const NetworkHooks& hooks);

// The update check: fetch the version file, keep a copy as folder/serv.kv, compare, tell.
void UpdateCheck(net::HttpClient& http, const std::string& folder, const NetworkHooks& hooks, bool& updatePending,
                 bool& startupCheckDone);

// Whether the server's first line has the form D.D.DD (digits at positions 1, 3, 5 and 6).
bool VersionLineValid(const std::string& line);
// True as soon as one own part is smaller than the server's, in the order 1, 3, 5-6. Expects a
// valid line.
bool CompareVersion(const std::string& serverLine, const std::string& ownVersion);

// A click on a balloon: opens the update page when an update was announced.
void BalloonClicked(bool& updatePending, const NetworkHooks& hooks);

}  // namespace tv
