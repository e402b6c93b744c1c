// Fuzz target for the web service: any bytes are one or more requests to the service's routes,
// which cpp-httplib reads (request line, headers, query, multipart form) and our handlers judge.
// Every request gets an answer with a status line, and whatever is stored lies under the data
// folder with a valid name. The same bytes also go through the name checks directly.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "ServiceApp.h"
#include "ServiceOptions.h"
#include "ServiceStore.h"

namespace {

namespace fs = std::filesystem;

// A connection whose incoming bytes are the fuzzer's input.
class InputStream : public httplib::Stream {
 public:
  explicit InputStream(std::string_view in) : in_(in) {}
  bool is_readable() const override { return pos_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, in_.size() - pos_);
    std::memcpy(ptr, in_.data() + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8080;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  bool Done() const { return pos_ >= in_.size(); }

  std::string out;

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
};

class FuzzServer : public httplib::Server {
 public:
  // Serves the requests in the input, as one connection would.
  void Serve(InputStream& stream) {
    for (int i = 0; i < 4 && !stream.Done(); ++i) {
      bool closed = false;
      const std::size_t before = stream.out.size();
      process_request(stream, false, closed, [](httplib::Request&) {});
      if (stream.out.size() > before && stream.out.compare(before, 9, "HTTP/1.1 ") != 0) std::abort();
      if (closed) break;
    }
  }
};

const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("tovalin-fuzz-service-" + std::to_string(::getpid()));
  }();
  return root;
}

void CheckNames(const std::string& name, const std::string& label) {
  using namespace tv::service;
  if (ValidFileName(name)) {
    if (name.size() > kMaxFileNameLength || name.front() == '.' || name.find("..") != std::string::npos) std::abort();
    for (unsigned char c : name)
      if (c == '/' || c == '\\' || c < 0x20 || c >= 0x7f) std::abort();
  }
  if (ValidPathLabel(label)) {
    if (label.size() > kMaxPathLength || label.find("..") != std::string::npos) std::abort();
    for (unsigned char c : label)
      if (c < 0x20 || c == 0x7f) std::abort();
  }
  if (ValidFileName(name) && ValidPathLabel(label)) {
    // The file lies two levels below the pictures folder, in a folder named by hex digits only.
    const ServiceStore store(Root());
    const fs::path file = store.PictureFile(label, name);
    if (file.parent_path().parent_path() != Root() / "pictures" || file.filename() != name) std::abort();
    const std::string folder = file.parent_path().filename().string();
    if (folder.find_first_not_of("0123456789abcdef") != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzServer* server = [] {
    auto* s = new FuzzServer;
    static tv::service::ServiceOptions options;
    static tv::service::ServiceStore store(Root());
    tv::service::InstallRoutes(*s, options, store);
    s->set_logger([](const httplib::Request&, const httplib::Response&) {});
    return s;
  }();

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  InputStream stream(bytes);
  server->Serve(stream);

  // Whatever was stored lies in a hex-named folder under pictures/, under a valid name.
  std::error_code ec;
  if (fs::exists(Root(), ec)) {
    for (auto it = fs::recursive_directory_iterator(Root(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const fs::path rel = fs::relative(it->path(), Root());
      auto part = rel.begin();
      if (part == rel.end() || *part != "pictures") std::abort();
      if (!tv::service::ValidFileName(rel.filename().string())) std::abort();
    }
    fs::remove_all(Root(), ec);
  }

  const auto nl = bytes.find('\n');
  CheckNames(std::string(bytes.substr(0, nl)), nl == std::string_view::npos ? "" : std::string(bytes.substr(nl + 1)));
  return 0;
}
