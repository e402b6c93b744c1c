// tovalin-service: the product's web service. See --help.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "ServiceApp.h"
#include "ServiceServer.h"

namespace {
tv::service::ServiceServer* g_server = nullptr;
void StopOnSignal(int) {
  if (g_server) g_server->Stop();
}
}  // namespace

int main(int argc, char** argv) {
  using namespace tv::service;
  const ServiceOptions options = ParseServiceOptions(argc, argv);
  // --help wins over an error and over --version. Usage errors exit with 2, runtime failures with
  // 1.
  if (options.help) {
    std::fputs(ServiceUsage(), stdout);
    return 0;
  }
  if (!options.error.empty()) {
    std::fprintf(stderr, "tovalin-service: %s\n\n%s", options.error.c_str(), ServiceUsage());
    return 2;
  }
  if (options.showVersion) {
    std::printf("tovalin-service %s\n", TOVALIN_VERSION);
    return 0;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.data, ec);
  if (ec) {
    std::fprintf(stderr, "tovalin-service: cannot create %s: %s\n", options.data.c_str(), ec.message().c_str());
    return 1;
  }
  ServiceStore store(options.data);
  // This runs before the server exists, so no upload in progress can lose its temporary.
  if (const std::size_t left = store.RemoveLeftovers())
    std::fprintf(stderr, "tovalin-service: removed %zu unfinished upload(s) of an earlier run\n", left);
  ServiceServer server;
  InstallRoutes(server, options, store);

  const int port = server.Bind(options.host, options.port);
  if (port <= 0) {
    std::fprintf(stderr, "tovalin-service: cannot listen on %s:%d\n", options.host.c_str(), options.port);
    return 1;
  }
  // Prints the port actually bound, which differs from options.port when 0 asked for any free one.
  std::printf("tovalin-service listening on http://%s:%d\n", options.host.c_str(), port);
  std::fflush(stdout);

  // Set before the handlers are installed, so StopOnSignal finds the server. Stop makes Serve
  // return true, and main then exits with 0.
  g_server = &server;
  std::signal(SIGINT, StopOnSignal);
  std::signal(SIGTERM, StopOnSignal);
  return server.Serve() ? 0 : 1;
}
