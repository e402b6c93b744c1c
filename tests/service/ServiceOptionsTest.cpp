// The service's command line and the configuration file --config reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "ServiceOptions.h"

namespace tv::service {
namespace {

// Puts the program name in front as argv[0], so callers list only options. The pointers point into
// `args`, which lives until the call returns.
ServiceOptions Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tovalin-service");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  return ParseServiceOptions(static_cast<int>(argv.size()), argv.data());
}

// Reads the text as a configuration file called "test.conf" on top of default options; errors name
// it as "test.conf:LINE: ...".
ServiceOptions FromConfig(const std::string& text) {
  ServiceOptions o;
  std::istringstream in(text);
  ApplyServiceConfig(in, "test.conf", o);
  return o;
}

TEST(ServiceOptionsTest, ConfigurationLinesSetListenDataAndVersion) {
  // Comment lines and blank lines are skipped, and spaces around keys and values are trimmed, as
  // is a trailing CR.
  const ServiceOptions o = FromConfig(
      "# comment\n"
      "\n"
      "  listen =  0.0.0.0:9090 \r\n"
      "data=/var/lib/x\n"
      "version = 0.1.13\n");
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.host, "0.0.0.0");
  EXPECT_EQ(o.port, 9090);
  EXPECT_EQ(o.data, "/var/lib/x");
  EXPECT_EQ(o.version, "0.1.13");
}

TEST(ServiceOptionsTest, AFaultyConfigurationLineIsNamedAndStopsReading) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"listen = 8080\n", "test.conf:1: listen wants HOST:PORT"},
      {"listen = host:99999\n", "test.conf:1: listen wants HOST:PORT"},
      {"# ok\nport = 80\n", "test.conf:2: unknown key port"},
      {"\n\njust words\n", "test.conf:3: expected key = value"},
      {"data =\n", "test.conf:1: data needs a value"},
  };
  for (const auto& c : cases) {
    // A valid version line follows each faulty line; if the version took effect, reading went on
    // past the fault.
    const ServiceOptions o = FromConfig(std::string(c.text) + "version = 9.9.99\n");
    EXPECT_EQ(o.error, c.error) << c.text;
    EXPECT_NE(o.version, "9.9.99") << "reading went on after the fault: " << c.text;
  }
}

TEST(ServiceOptionsTest, OptionsApplyInOrderAroundTheConfigurationFile) {
  const auto file = std::filesystem::temp_directory_path() / ("tovalin-service-options-" + std::to_string(::getpid()));
  std::ofstream(file) << "listen = 127.0.0.2:7000\nversion = 0.2.00\n";
  // Options apply left to right: a --listen before --config is overwritten by the file's listen,
  // while one after it wins. The file's version stays when nothing later sets it.
  const ServiceOptions before = Parse({"--listen", "127.0.0.1:1", "--config", file.string()});
  EXPECT_EQ(before.error, "");
  EXPECT_EQ(before.host, "127.0.0.2");
  EXPECT_EQ(before.port, 7000);
  const ServiceOptions after = Parse({"--config", file.string(), "--listen", "127.0.0.1:1", "--data", "d"});
  EXPECT_EQ(after.port, 1);
  EXPECT_EQ(after.version, "0.2.00");
  EXPECT_EQ(after.data, "d");
  std::filesystem::remove(file);

  // The file is gone by now, so --config reports that it cannot be read.
  EXPECT_EQ(Parse({"--config", file.string()}).error, "cannot read " + file.string());
}

TEST(ServiceOptionsTest, VersionWithAValuePublishesItAloneItAsksForOurs) {
  EXPECT_EQ(Parse({"--version", "0.1.13"}).version, "0.1.13");
  EXPECT_FALSE(Parse({"--version", "0.1.13"}).showVersion);
  // --version alone, or followed by another option, asks to show the version rather than taking a
  // value.
  EXPECT_TRUE(Parse({"--version"}).showVersion);
  EXPECT_TRUE(Parse({"--version", "--listen", "127.0.0.1:1"}).showVersion);
  // With no options, the published version is the built-in TOVALIN_VERSION.
  EXPECT_EQ(Parse({}).version, TOVALIN_VERSION);
}

}  // namespace
}  // namespace tv::service
