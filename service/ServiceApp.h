#pragma once
// The routes of the web service over cpp-httplib.
#include <httplib.h>

#include "ServiceOptions.h"
#include "ServiceStore.h"

namespace tv::service {

// Largest request body accepted (an upload of a big screen at full quality is a few MB).
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

// Installs every route, the body limit and the one-line-per-request log on the server.
void InstallRoutes(httplib::Server& server, const ServiceOptions& options, const ServiceStore& store);

}  // namespace tv::service
