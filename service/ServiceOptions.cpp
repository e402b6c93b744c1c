/*
 * Turns the service's command line, and any configuration file it names, into one ServiceOptions
 * value. ParseServiceOptions walks argv from left to right and writes each option into the same
 * struct. A --config option hands the opened file to ApplyServiceConfig, which writes into that
 * struct too, so whatever comes later wins. Both use SetListen for HOST:PORT and stop at the first
 * problem. They leave a message in error and keep the fields set before it, so the caller must
 * check error before using the rest.
 */
#include "ServiceOptions.h"

#include <cctype>
#include <cstring>
#include <fstream>

namespace tv::service {

namespace {

// HOST:PORT into o; false when it is not that.
bool SetListen(const std::string& s, ServiceOptions& o) {
  // The port follows the last colon and everything before it is the host, so "::1:80" gives host
  // "::1" and port 80. Without any colon the port is empty and fails below.
  const auto colon = s.rfind(':');
  const std::string port = colon == std::string::npos ? std::string() : s.substr(colon + 1);
  // At most five digits keeps std::stoi in range before the 65535 test. "99999" is parsed and then
  // refused, "123456" is refused by its length, and a sign or a space fails the digit test.
  bool digits = !port.empty() && port.size() <= 5;
  for (unsigned char c : port) digits = digits && std::isdigit(c);
  // colon == 0 refuses an empty host such as ":8080". Port 0 passes and asks for any free port.
  if (colon == 0 || !digits || std::stoi(port) > 65535) return false;
  o.host = s.substr(0, colon);
  o.port = std::stoi(port);
  return true;
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  // Spaces, tabs and carriage returns go from both ends, so files with CRLF line ends read the
  // same. Example: "  a b \r" has first 2 and last 4, giving "a b".
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

const char* ServiceUsage() {
  return "Usage: tovalin-service [--config FILE] [--listen HOST:PORT] [--data DIR] [--version X.Y.ZZ]\n"
         "       tovalin-service --help | --version\n"
         "\n"
         "The web service of the Tovalin screenshot tool.\n"
         "\n"
         "  --config FILE       read \"key = value\" lines (listen, data, version) from FILE;\n"
         "                      options are applied in order, so a later one overrides the file\n"
         "  --listen HOST:PORT  address to listen on (default 127.0.0.1:8080; port 0 takes a free\n"
         "                      port and prints it)\n"
         "  --data DIR          folder that keeps the uploaded pictures (default ./service-data)\n"
         "  --version X.Y.ZZ    the newest program version, published as /version/serv.kv\n"
         "                      (default " TOVALIN_VERSION "); without a value, print the service's version\n"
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

void ApplyServiceConfig(std::istream& in, const std::string& source, ServiceOptions& o) {
  std::string raw;
  // Lines are numbered from 1, and blank or comment lines still count, so "FILE:3: ..." points at
  // the file's own third line.
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string where = source + ":" + std::to_string(number) + ": ";
    // Splits at the first '=', so a value may hold '=': "data = a=b" sets data to "a=b". An empty
    // key falls through to the unknown key message.
    const auto eq = line.find('=');
    if (eq == std::string::npos) {
      o.error = where + "expected key = value";
      return;
    }
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    // This is checked before the key, so "foo =" reports a missing value rather than an unknown
    // key.
    if (value.empty()) {
      o.error = where + key + " needs a value";
      return;
    }
    if (key == "listen") {
      if (!SetListen(value, o)) {
        o.error = where + "listen wants HOST:PORT";
        return;
      }
    } else if (key == "data") {
      o.data = value;
    } else if (key == "version") {
      o.version = value;
    } else {
      o.error = where + "unknown key " + key;
      return;
    }
  }
}

ServiceOptions ParseServiceOptions(int argc, const char* const* argv) {
  ServiceOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Returns the argument after the option and advances i past it, so the loop does not read it
    // again. When the option is last, it sets error and returns null.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        o.error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--config") {
      const char* v = value("--config");
      if (!v) return o;
      std::ifstream file(v);
      if (!file) {
        o.error = std::string("cannot read ") + v;
        return o;
      }
      // The whole file is applied at this point in argv. Options before --config can be overridden
      // by it, and options after it override it.
      ApplyServiceConfig(file, v, o);
      if (!o.error.empty()) return o;
    } else if (arg == "--listen") {
      const char* v = value("--listen");
      if (!v) return o;
      if (!SetListen(v, o)) {
        o.error = "--listen wants HOST:PORT";
        return o;
      }
    } else if (arg == "--data") {
      const char* v = value("--data");
      if (!v) return o;
      o.data = v;
    } else if (arg == "--version") {
      // A value is a version to publish; alone or before another option it asks for ours.
      if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        o.showVersion = true;
      } else {
        // Anything not starting with "--" is taken as the version to publish, even a single-dash
        // word such as "-h".
        o.version = argv[++i];
      }
    } else {
      o.error = "unknown argument: " + arg;
      return o;
    }
  }
  return o;
}

}  // namespace tv::service
