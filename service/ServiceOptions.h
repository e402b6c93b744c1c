#pragma once
// The command line of tovalin-service, and the configuration file --config reads.
#include <cstdint>
#include <istream>
#include <string>

namespace tv::service {

struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (the one taken is printed)
  std::string data = "service-data";
  std::string version = TOVALIN_VERSION;
  bool help = false;
  bool showVersion = false;  // --version without a value: print the service's own version
  std::string error;         // set when the command line or the configuration is wrong
};

// Options apply in order, so one after --config overrides the file.
ServiceOptions ParseServiceOptions(int argc, const char* const* argv);
// Applies "key = value" lines (keys listen, data, version; '#' starts a comment line) to o. A line
// it cannot use sets o.error, naming source and line, and stops.
void ApplyServiceConfig(std::istream& in, const std::string& source, ServiceOptions& o);
const char* ServiceUsage();

}  // namespace tv::service
