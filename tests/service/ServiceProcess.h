#pragma once
// The real tovalin-service, started on a free loopback port with a data folder of its own and
// stopped (by its process id) when the object goes.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace tv::test {

class ServiceProcess {
 public:
  // With `reuse`, serves that data folder as it is (after a crash, say) instead of a fresh one.
  explicit ServiceProcess(const std::string& version = "0.1.12", const std::filesystem::path& reuse = {}) {
    data = reuse.empty() ? std::filesystem::temp_directory_path() / ("tovalin-service-" + std::to_string(::getpid()) +
                                                                     "-" + std::to_string(counter_++))
                         : reuse;
    if (reuse.empty()) std::filesystem::remove_all(data);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test that crashes takes its service with it; an orphan would hold ctest's output open.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() == 1) ::_exit(127);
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
    if (!keepData_) std::filesystem::remove_all(data, ec);
  }
  // Ends the service at once, as a crash would (SIGKILL); the data folder stays for a successor.
  void Crash() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    keepData_ = true;
  }
  // Whether the process still runs.
  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t pid() const { return pid_; }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool ok() const { return !base.empty(); }

  std::string base;  // http://127.0.0.1:PORT
  std::filesystem::path data;

 private:
  pid_t pid_ = -1;
  bool keepData_ = false;
  static inline int counter_ = 0;
};

}  // namespace tv::test
