/*
 * Answers --help and --version by writing the usage text or the version line to the given stream,
 * before any display is needed. Only these two are recognised; every other argument is passed over
 * and left for the program to handle.
 */
#include "Tovalin/CommandLine.h"

#include <cstring>

namespace tv {

namespace {

constexpr const char* kUsage =
    "Usage: tovalin [--service URL]\n"
    "\n"
    "A tray-resident screenshot tool for X11 desktops. Press the hot key (F7 by default) to lay an\n"
    "overlay over the screen, mark a rectangle and click to capture it; press the key again to\n"
    "capture the whole screen. Draw on the capture, save it as JPEG or send it to the web service,\n"
    "whose page address lands on the clipboard.\n"
    "\n"
    "  --service URL  the web service to upload to and to ask for updates\n"
    "                 (default http://localhost:8080, or $TOVALIN_SERVICE_URL)\n"
    "  --help         this text\n"
    "  --version      the program's version\n"
    "\n"
    "Settings.ini lives next to the program when that folder can be written, otherwise in\n"
    "$XDG_CONFIG_HOME/Tovalin (~/.config/Tovalin).\n";

}  // namespace

std::optional<int> AnswerInfoOption(int argc, char** argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--service") == 0) {
      // Skipping the value means "--service --help" takes --help as the URL and prints no help.
      // Otherwise, the first --help or --version met decides the output.
      ++i;  // its value is no option
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, out);
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::fprintf(out, "tovalin %s\n", TOVALIN_VERSION);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace tv
