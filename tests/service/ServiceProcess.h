#pragma once
// The real tovalin-service, started on a free loopback port with a data folder of its own and
// stopped (by its process id) when the object goes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tv::test {

class ServiceProcess {
 public:
  explicit ServiceProcess(const std::string& version = "0.1.12") {
    data = std::filesystem::temp_directory_path() / ("tovalin-service-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter_++));
    std::filesystem::remove_all(data);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      const std::string dataArg = data.string();
      ::execl(TOVALIN_SERVICE_BINARY, "tovalin-service", "--listen", "127.0.0.1:0", "--data", dataArg.c_str(),
              "--version", version.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // First line: "tovalin-service listening on http://127.0.0.1:PORT".
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (colon != std::string::npos) base = "http://127.0.0.1" + line.substr(colon);
  }
  ~ServiceProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool ok() const { return !base.empty(); }

  std::string base;  // http://127.0.0.1:PORT
  std::filesystem::path data;

 private:
  pid_t pid_ = -1;
  static inline int counter_ = 0;
};

}  // namespace tv::test
