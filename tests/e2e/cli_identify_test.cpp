// kinexa-cli through the real POSIX port on a pseudo-terminal, against kinexa-drive-sim.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// Runs the command-line program as a child process and judges it by exit status, stdout, stderr
// and running time. Where a separate drive is needed, a second program plays it: it is started
// first, and the terminal path it prints is handed to the CLI as a --com mapping. Other cases use
// the CLI's own --simulate drive, a device path with nothing behind it, or malformed arguments.
// The exit statuses told apart are 0 for success, 1 for a drive lost after it was found, 2 for bad
// usage and 3 when no drive answered.
const std::string kCli = KINEXA_CLI_PATH;
const std::string kDriveSim = KINEXA_DRIVE_SIM_PATH;

struct SimulatedDriveOnPty {
  explicit SimulatedDriveOnPty(std::vector<std::string> args)
      : process([&] {
          // The program to run goes in front, so {"QM11@9600"} becomes {kDriveSim, "QM11@9600"}.
          // args is the constructor's own copy, so the caller's list is untouched.
          args.insert(args.begin(), kDriveSim);
          return args;
        }()) {
    // An empty first line leaves path empty, which a test can check before it points the CLI at
    // it.
    path = process.firstLine();
  }
  BackgroundProcess process;
  std::string path;
};

TEST(CliIdentify, IdentifiesDrivesOfSeveralModelsAndRatesOverAPty) {
  const struct {
    const char* spec;
    const char* model;
    const char* lastStatus;
  } cases[] = {
      {"QM11@9600", "QM11", "  Seaching... 9600 Baud"},
      {"QM16LV@19200", "QM16LV", "  Searching... 19200 Baud"},
      {"QM12@57600", "QM12", "  Searching... 57600 Baud"},
      {"QM18@115200", "QM18", "  Searching... 115200 Baud"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    SimulatedDriveOnPty drive({c.spec});
    ASSERT_FALSE(drive.path.empty());
    const ProcessResult r =
        runProcess({kCli, "--com", "1=" + drive.path, "identify", "--timeout", "20"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    std::string identityLine, model;
    std::getline(out, identityLine);
    std::getline(out, model);
    // rfind from position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(identityLine.rfind(std::string("  ") + c.model, 0), 0u) << identityLine;
    EXPECT_EQ(model, c.model);
    // The status for the drive's own rate must stand directly before the motor-type line: the
    // search ended there and tried no further rate.
    EXPECT_NE(r.err.find(std::string(c.lastStatus) + "\n  Reading motor type\n"), std::string::npos)
        << r.err;
  }
}

TEST(CliIdentify, SimulatedDriveInProcessNeedsNoDevice) {
  const ProcessResult r = runProcess({kCli, "--simulate", "QM18@57600", "identify"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind("  QM18", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("   Opt. "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nQM18\n"), std::string::npos) << r.out;
}

TEST(CliIdentify, ReportsAMissingDeviceOnceAndGivesUpAfterTheTimeOut) {
  const ProcessResult r =
      runProcess({kCli, "--com", "1=/dev/kinexa-no-such-port", "identify", "--timeout", "2"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, "");
  // Exactly one message: retries until the time-out must not repeat it.
  EXPECT_EQ(countOf(r.err, "cannot open /dev/kinexa-no-such-port: no such device"), 1) << r.err;
  EXPECT_NE(r.err.find("no drive answered on COM1"), std::string::npos) << r.err;
  EXPECT_LT(r.seconds, 30);  // it gives up; a loaded machine may take longer than the 2 s
}

TEST(CliIdentify, BadUsageExitsWithAUsageLine) {
  const std::vector<std::vector<std::string>> cases = {
      {kCli},
      {kCli, "frobnicate"},
      {kCli, "--com", "0=/dev/null", "identify"},
      {kCli, "--com"},
      {kCli, "--simulate", "QM99", "identify"},
      {kCli, "--simulate", "QM11@1234", "identify"},
      {kCli, "identify", "--timeout", "soon"},
      {kCli, "identify", "--timeout", "-1"},
      {kCli, "--bogus", "identify"},
  };
  // Every row has to fail by itself with status 2 and the usage line; the last argument labels a
  // failure.
  for (const auto& argv : cases) {
    const ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 2) << argv.back();
    EXPECT_NE(r.err.find("usage: kinexa-cli"), std::string::npos) << argv.back();
  }
}

TEST(CliIdentify, ADriveThatVanishesMidExchangeIsReportedLostWithoutAHang) {
  SimulatedDriveOnPty drive({"QM11@9600", "--fault", "disconnect-after=3"});
  ASSERT_FALSE(drive.path.empty());
  const ProcessResult r =
      runProcess({kCli, "--com", "1=" + drive.path, "identify", "--timeout", "4"}, 20);
  // Identification had begun: the drive was found, then lost.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Where reading began. The search for "was lost" starts here, so an earlier mention would not
  // count.
  const std::size_t reading = r.err.find("  Reading motor type");
  ASSERT_NE(reading, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("was lost", reading), std::string::npos) << r.err;
}

TEST(CliIdentify, TheCommunicationLogHoldsEveryOpenAndByte) {
  SimulatedDriveOnPty drive({"QM12@19200"});
  const std::string log = temporaryPath("comm.log");
  // Clears a log left by an earlier run, so that what is read below comes from this one.
  std::remove(log.c_str());
  const ProcessResult r =
      runProcess({kCli, "--com", "1=" + drive.path, "--log", log, "identify", "--timeout", "20"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string s = readText(log);
  EXPECT_NE(s.find("9600"), std::string::npos) << s;
  EXPECT_NE(s.find("19200"), std::string::npos) << s;
  EXPECT_GE(countOf(s, "a0"), 3) << s;                // probes at 9600 and 19200, then row 0 again
  EXPECT_NE(s.find("QM12"), std::string::npos) << s;  // the reply as received
  std::remove(log.c_str());
}

}  // namespace
}  // namespace kinexa::test
