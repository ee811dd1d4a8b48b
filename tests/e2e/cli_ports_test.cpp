// kinexa-cli ports: runs on any machine without a drive, shows the mapping that --com and
// --simulate make, speaks JSON on request, and never talks to a drive.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// Runs the CLI as a child process and judges it by exit status, stdout and stderr. The first test
// lists one logged pseudo-terminal drive as text and as JSON, checks the drive's log after both
// runs, then lists a simulated drive. The second test covers the help text and an unknown option.
const std::string kCli = KINEXA_CLI_PATH;

TEST(CliPorts, ShowsTheMappingOfComAndSimulateWithoutTalkingToADrive) {
  LoggedDrive drive({"QM11"});
  ASSERT_FALSE(drive.path.empty());
  const ProcessResult text = runProcess(drive.cliArgs({"ports"}), 20);
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(has(text.out, "COM 1 = " + drive.path + "\n")) << text.out;
  EXPECT_EQ(text.err, "");

  const ProcessResult json = runProcess(drive.cliArgs({"ports", "--json"}), 20);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out);
  // The parsed document is const, where operator[] cannot create a missing element, so the test
  // must stop here on an empty list before it takes entry 0.
  ASSERT_FALSE(document["ports"].empty());
  const nlohmann::json& first = document["ports"][0];
  EXPECT_EQ(first["com"], 1);
  EXPECT_EQ(first["device"], drive.path);
  EXPECT_EQ(first["offered"], true);
  EXPECT_TRUE(first["access"]["state"] == "ok" || first["access"]["state"] == "shared")
      << first.dump();
  // Only the presence of each key is checked, so a port whose value is null still passes.
  for (const nlohmann::json& port : document["ports"])
    for (const char* key : {"com", "offered", "device", "simulated", "resolved", "stable_name",
                            "usb", "driver", "access", "latency_timer_ms", "latency"})
      EXPECT_TRUE(port.contains(key)) << key;
  EXPECT_TRUE(document["modem_manager"]["running"].is_boolean());
  // One look at the log here covers the text run and the JSON run together.
  EXPECT_TRUE(drive.commands().empty()) << drive.heard();

  const ProcessResult simulated = runProcess({kCli, "--simulate", "QM11", "ports"}, 20);
  EXPECT_EQ(simulated.exitCode, 0) << simulated.err;
  EXPECT_TRUE(has(simulated.out, "COM 1 = simulated QM11\n    access       simulated drive\n"))
      << simulated.out;
}

TEST(CliPorts, HelpNamesTheOptionsAndExitStatus) {
  const ProcessResult help = runProcess({kCli, "ports", "--help"}, 20);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(has(help.out, "--json")) << help.out;
  EXPECT_TRUE(has(help.out, "Exit status: 0 listed (also when there is no port), 2 bad usage."))
      << help.out;
  EXPECT_EQ(runProcess({kCli, "ports", "--bogus"}, 20).exitCode, 2);
}

}  // namespace
}  // namespace kinexa::test
