#pragma once
// The routes of the web service over cpp-httplib.
#include <httplib.h>

#include "ServiceOptions.h"
#include "ServiceStore.h"

namespace tv::service {

// Largest request body accepted (an upload of a big screen at full quality is a few MB).
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

// Installs every route, the body limit, the connection threads (ConnectionThreads) and the
// one-line-per-request log on the server.
void InstallRoutes(httplib::Server& server, const ServiceOptions& options, const ServiceStore& store);

// Binds the server to host:port (port 0: any free port) with a listening queue long enough for a
// burst of connections: the library's own is a handful, and a burst past it got connections
// reset. The port bound, or -1.
int BindService(httplib::Server& server, const std::string& host, int port);

}  // namespace tv::service
