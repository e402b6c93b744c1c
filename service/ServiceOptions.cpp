#include "ServiceOptions.h"

#include <cctype>
#include <cstring>

namespace tv::service {

const char* ServiceUsage() {
  return "Usage: tovalin-service [--listen HOST:PORT] [--data DIR] [--version X.Y.ZZ]\n"
         "\n"
         "The web service of the Tovalin screenshot tool.\n"
         "\n"
         "  --listen HOST:PORT  address to listen on (default 127.0.0.1:8080; port 0 takes a free\n"
         "                      port and prints it)\n"
         "  --data DIR          folder that keeps the uploaded pictures (default ./service-data)\n"
         "  --version X.Y.ZZ    the newest program version, published as /version/serv.kv\n"
         "                      (default 0.1.12)\n"
         "  --help              this text\n"
         "\n"
         "Answers:\n"
         "  GET  /                                  home page, with an \"update\" section\n"
         "  GET  /version/serv.kv                   the newest version, one line\n"
         "  POST /get.php                           multipart form: \"path\" (date label) and \"myfile\"\n"
         "                                          (NAME.jpg, a JPEG); stored atomically\n"
         "  GET  /index2.html?file=NAME&path=LABEL  the page that shows a stored picture\n"
         "  GET  /picture?file=NAME&path=LABEL      the stored picture itself\n"
         "Bad requests get a 4xx answer with a short reason; each request is logged on one line\n"
         "of standard error.\n";
}

ServiceOptions ParseServiceOptions(int argc, const char* const* argv) {
  ServiceOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        o.error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--listen") {
      const char* v = value("--listen");
      if (!v) return o;
      const std::string s = v;
      const auto colon = s.rfind(':');
      const std::string port = colon == std::string::npos ? std::string() : s.substr(colon + 1);
      bool digits = !port.empty() && port.size() <= 5;
      for (unsigned char c : port) digits = digits && std::isdigit(c);
      if (colon == 0 || !digits || std::stoi(port) > 65535) {
        o.error = "--listen wants HOST:PORT";
        return o;
      }
      o.host = s.substr(0, colon);
      o.port = std::stoi(port);
    } else if (arg == "--data") {
      const char* v = value("--data");
      if (!v) return o;
      o.data = v;
    } else if (arg == "--version") {
      const char* v = value("--version");
      if (!v) return o;
      o.version = v;
    } else {
      o.error = "unknown argument: " + arg;
      return o;
    }
  }
  return o;
}

}  // namespace tv::service
