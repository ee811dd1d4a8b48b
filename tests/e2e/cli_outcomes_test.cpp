// What kinexa-cli tells the operator: values sent exactly as given or refused, the three
// outcomes of a write, a lost link after a drive was found, and a watch that ends.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

const std::string kCli = KINEXA_CLI_PATH;

// A simulated drive on a pty, its side of the conversation logged.
struct Drive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  ProcessResult cli(std::vector<std::string> args, RunOptions options = {}) const {
    return runProcess(cliArgs(std::move(args)), options);
  }
};

TEST(CliValues, AValueIsSentAsGivenOrRefusedWithTheFieldsRange) {
  const struct {
    std::vector<std::string> args;
    const char* refusal;  // nullptr: taken
    const char* sent;     // what the drive heard when taken
  } cases[] = {
      {{"set", "g3", "-1"}, "from 0 to 99999, not -1", nullptr},
      {{"set", "g3", "123456"}, "from 0 to 99999, not 123456", nullptr},
      {{"set", "g00", "123456"}, "from 0 to 99999, not 123456", nullptr},
      {{"set", "e3", "99999999999"}, "from -9999999 to 9999999, not 99999999999", nullptr},
      {{"set", "e3", "12abc"}, "VALUE must be a number", nullptr},
      {{"set", "e3", "abc"}, "VALUE must be a number", nullptr},
      {{"set", "g25", "x"}, "VALUE must be a number", nullptr},
      {{"set", "g25", "9"}, "g25 is a list: VALUE must be an item number from 0 to 2", nullptr},
      {{"do", "target", "abc"}, "from -9999999 to 9999999, not \"abc\"", nullptr},
      {{"do", "target", "1e3"}, "from -9999999 to 9999999, not \"1e3\"", nullptr},
      {{"do", "target", "12abc"}, "from -9999999 to 9999999, not \"12abc\"", nullptr},
      {{"do", "target", "10000000"}, "from -9999999 to 9999999", nullptr},
      {{"set", "g3", "99999"}, nullptr, "h0399999"},
      {{"set", "e3", "-9999999"}, nullptr, "f3-9999999"},
      {{"set", "e3", "+42"}, nullptr, "f3+0000042"},
      {{"do", "target", "-2500"}, nullptr, "f0-0002500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
    Drive drive({"QM11@9600"});
    const ProcessResult r = drive.cli(c.args);
    if (c.refusal != nullptr) {
      EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
      EXPECT_TRUE(has(r.err, c.refusal)) << r.err;
      EXPECT_TRUE(has(r.err, "usage: kinexa-cli")) << r.err;
      EXPECT_FALSE(has(drive.heard(), "\nf")) << drive.heard();  // no write went out
      EXPECT_FALSE(has(drive.heard(), "\nh")) << drive.heard();
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
      EXPECT_TRUE(has(drive.heard(), std::string("\n") + c.sent + "\n")) << drive.heard();
    }
  }
}

TEST(CliUsage, OptionsGoBeforeOrAfterTheCommandAndEachCommandHasHelp) {
  const ProcessResult after =
      runProcess({kCli, "identify", "--simulate", "QM12", "--timeout", "20"});
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_TRUE(has(after.out, "\nQM12\n")) << after.out;

  const struct {
    const char* command;
    const char* mentions;
  } helps[] = {
      {"identify", "identity line"},
      {"params", "--lang"},
      {"set", "NAME VALUE"},
      {"monitor", "--reconnect"},
      {"do", "positioning-type loop-negative"},
  };
  for (const auto& h : helps) {
    SCOPED_TRACE(h.command);
    const ProcessResult r = runProcess({kCli, h.command, "--help"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, h.mentions)) << r.out;
  }
  const std::vector<std::vector<std::string>> bad = {
      {kCli, "params", "--lang", "fr"},
      {kCli, "monitor", "--ticks", "0"},
      {kCli, "set", "e3"},
      {kCli, "do"},
      {kCli, "identify", "extra"},
  };
  for (const auto& argv : bad) {
    const ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 2) << argv[1];
    EXPECT_EQ(r.err.rfind("kinexa-cli: ", 0), 0u) << r.err;
    EXPECT_TRUE(has(r.err, "usage: kinexa-cli")) << r.err;
  }
}

TEST(CliUsage, APortThatIsNoSerialDeviceIsRefusedAtOnce) {
  const std::string file = temporaryPath("not-a-port");
  std::ofstream(file) << "a regular file\n";
  const std::string folder = std::filesystem::temp_directory_path().string();
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"/dev/null", "not a serial device"},
      {file, "not a serial device"},
      {folder, "is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The time-out is far beyond the bound below: a search would be killed, not refused.
    RunOptions options;
    options.limitSeconds = 100;
    const ProcessResult r =
        runProcess({kCli, "--com", "1=" + c.path, "identify", "--timeout", "90"}, options);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(has(r.err, "--com 1=" + c.path + ": " + c.reason)) << r.err;
    EXPECT_TRUE(has(r.err, "usage: kinexa-cli")) << r.err;
    EXPECT_FALSE(has(r.err, "searching")) << r.err;
    EXPECT_LT(r.seconds, 60);
  }
  // Also for a port the command does not use.
  const ProcessResult other = runProcess(
      {kCli, "--simulate", "QM11", "--com", "3=/dev/null", "identify", "--timeout", "90"});
  EXPECT_EQ(other.exitCode, 2) << other.err;
  EXPECT_TRUE(has(other.err, "--com 3=/dev/null: not a serial device")) << other.err;
  std::remove(file.c_str());
}

// The terminal that started it closed (SIGHUP), or Ctrl-C, or a kill: the search ends at
// once, the port is closed and its line settings are as they were before the run.
TEST(CliSignals, EndTheSearchAndLeaveThePortAsFound) {
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(slave, &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &cooked), 0);

    RunOptions options;
    options.stopWhenErrHas = "9600 Baud";  // searching a drive that never answers
    options.stopSignal = signal;
    options.limitSeconds = 100;
    const ProcessResult r = runProcess(
        {kCli, "--com", std::string("1=") + name, "identify", "--timeout", "90"}, options);
    EXPECT_EQ(r.exitCode, 130) << r.err;  // -1: killed by the signal or at the limit
    EXPECT_LT(r.seconds, 60);
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_EQ(after.c_iflag, cooked.c_iflag);
    EXPECT_EQ(after.c_oflag, cooked.c_oflag);
    ::close(master);
    ::close(slave);
  }
}

TEST(CliSet, TellsATakenARefusedAndALostWriteApart) {
  const struct {
    const char* fault;
    std::vector<std::string> args;
    int exitCode;
    const char* out;  // a piece of stdout
    const char* err;  // a piece of stderr
  } cases[] = {
      {nullptr, {"set", "e3", "1234"}, 0, "e3    +0001234  Kalibrierwert\n", ""},
      {"error-for=f3", {"set", "e3", "1234"}, 1, "refused by the drive: set e3 1234 (reply ?", ""},
      {"short-error-for=h03",
       {"set", "g3", "12"},
       1,
       "refused by the drive: set g3 12 (reply ?",
       ""},
      // The drive falls silent at the write (after the read-out and one poll of the status
      // word): the change is not confirmed.
      {"silent-after=61", {"set", "e3", "1234"}, 1, "", "did not answer the change of e3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault != nullptr ? c.fault : "no fault");
    std::vector<std::string> sim = {"QM11@9600"};
    if (c.fault != nullptr) sim.insert(sim.end(), {"--fault", c.fault});
    Drive drive(sim);
    const ProcessResult r = drive.cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.out)) << r.out;
    EXPECT_TRUE(has(r.err, c.err)) << r.err;
    if (c.exitCode != 0) {
      // Nothing on stdout reads like a change that was made.
      EXPECT_TRUE(r.out.empty() || r.out.rfind("refused by the drive", 0) == 0) << r.out;
    }
  }
}

TEST(CliSet, RefusesAParameterOnAPageTheModelHides) {
  const struct {
    const char* model;
    const char* name;
  } cases[] = {
      {"QM11", "g100"},   // the PCM page
      {"QM14", "g31"},    // "Visualisierung"
      {"QM17TS", "g44"},  // "Optionen"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Drive drive({c.model});
    const ProcessResult r = drive.cli({"set", c.name, "1"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "does not offer")) << r.err;
    EXPECT_FALSE(has(drive.heard(), "\nh")) << drive.heard();
  }
}

// A drive that answered and then fell silent: every command says the link was lost.
TEST(CliLink, ALostDriveIsReportedAsLostNotAsNeverFound) {
  const std::vector<std::vector<std::string>> commands = {
      {"identify"}, {"params"}, {"set", "e3", "5"}, {"monitor"}, {"do", "stop"},
  };
  for (const char* fault : {"silent-after=3", "silent-after=20"}) {
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(fault) + " " + command[0]);
      if (command[0] == "identify" && std::string(fault) == "silent-after=20") continue;
      // A drive command skips the read-out: its drive hears 19 commands in all, so the later
      // loss comes during its status poll.
      const std::string silent =
          command[0] == "do" && std::string(fault) == "silent-after=20" ? "silent-after=12" : fault;
      Drive drive({"QM11@9600", "--fault", silent});
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--timeout", "90"});
      RunOptions options;
      options.limitSeconds = 120;
      const ProcessResult r = drive.cli(args, options);
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_TRUE(has(r.err, "the link to the drive on COM1 (" + drive.path + ") was lost"))
          << r.err;
      EXPECT_FALSE(has(r.err, "no drive answered")) << r.err;
      EXPECT_LT(r.seconds, 80);  // it ends at the loss, not at the time-out
    }
  }
}

TEST(CliMonitor, EndsWithExitOneWhenThePollFailsAndPrintsNoFailedTick) {
  for (const char* fault : {"short-error-for=z", "silent-after=60"}) {
    SCOPED_TRACE(fault);
    Drive drive({"QM11@9600", "--fault", fault});
    const ProcessResult r = drive.cli({"monitor", "--csv", "--timeout", "30"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(has(r.err, "was lost")) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "time_s,time,position,speed_rpm,current_ma,voltage_v,status,mode");
    // Every line shows the drive's values: a failed tick would show a blank position.
    while (std::getline(lines, line)) EXPECT_TRUE(has(line, ",+0,")) << line;
  }
}

// A value the drive refuses is no 0: monitor leaves it out in CSV and shows "?" otherwise.
TEST(CliMonitor, MarksAValueTheDriveRefused) {
  Drive drive({"QM11@9600", "--fault", "error-for=v"});
  const ProcessResult csv = drive.cli({"monitor", "--csv", "--ticks", "2"});
  EXPECT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_TRUE(has(csv.out, ",+0,,")) << csv.out;
  const ProcessResult text = drive.cli({"monitor", "--ticks", "2"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(has(text.out, " ? rpm")) << text.out;
}

TEST(CliMonitor, ReconnectTellsEachLossAndRecoveryAndGoesOn) {
  Drive drive({"QM11@9600", "--fault", "short-error-for=z"});
  RunOptions options;
  options.stopWhenErrHas = "the drive answers again";
  options.limitSeconds = 120;
  const ProcessResult r = drive.cli({"monitor", "--reconnect", "--timeout", "30"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;  // ended by SIGTERM, as Ctrl-C ends it
  const std::size_t loss = r.err.find("was lost; searching again");
  ASSERT_NE(loss, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the drive answers again", loss), std::string::npos) << r.err;
}

TEST(CliMonitor, EndsAtOnceWhenItsOutputIsClosed) {
  Drive drive({"QM11@9600"});
  RunOptions options;
  options.closedOutput = true;
  options.limitSeconds = 60;
  const ProcessResult r = drive.cli({"monitor"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;  // -1: it polled on until it was killed
  // It closed the port on its way out: the drive heard no more than a few poll ticks.
  EXPECT_LT(r.seconds, 50);
}

}  // namespace
}  // namespace kinexa::test
