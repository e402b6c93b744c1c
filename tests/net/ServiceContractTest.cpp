/*
 * Checks how ConfigureServiceBaseUrl picks the service address. The order is a built-in default,
 * then TOVALIN_SERVICE_URL, then a `--service` argument that has a value. The expected result for
 * the environment case drops that value's trailing slash.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "net/ServiceContract.h"

namespace tv {
namespace {

TEST(ServiceBaseUrlTest, DefaultThenEnvironmentThenCommandLine) {
  const struct {
    const char* what;
    const char* env;  // nullptr = unset
    std::vector<const char*> args;
    const char* expected;
  } cases[] = {
      {"the bundled service by default", nullptr, {"Tovalin"}, "http://localhost:8080"},
      {"the environment", "http://svc.example:81/", {"Tovalin"}, "http://svc.example:81"},
      {"--service wins over the environment", "http://env.example", {"Tovalin", "--service", "http://cli.example"},
       "http://cli.example"},
      {"--service without a value changes nothing", nullptr, {"Tovalin", "--service"}, "http://localhost:8080"},
  };
  for (const auto& c : cases) {
    // Each case starts from the default, so one case's result cannot carry over and satisfy the
    // next.
    SetServiceBaseUrl("http://localhost:8080");
    if (c.env)
      ::setenv("TOVALIN_SERVICE_URL", c.env, 1);
    else
      ::unsetenv("TOVALIN_SERVICE_URL");
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    ConfigureServiceBaseUrl(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(ServiceBaseUrl(), c.expected) << c.what;
  }
  ::unsetenv("TOVALIN_SERVICE_URL");
  // Both the variable and the address go back to their defaults, so later tests in the process do
  // not inherit them.
  SetServiceBaseUrl("http://localhost:8080");
}

}  // namespace
}  // namespace tv
