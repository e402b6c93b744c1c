#pragma once
// The command line of tovalin-service.
#include <cstdint>
#include <string>

namespace tv::service {

struct ServiceOptions {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (the one taken is printed)
  std::string data = "service-data";
  std::string version = "0.1.12";
  bool help = false;
  std::string error;  // set when the command line is wrong
};

ServiceOptions ParseServiceOptions(int argc, const char* const* argv);
const char* ServiceUsage();

}  // namespace tv::service
