// Stop requests at the moments a command waits on something other than the drive: the
// load's question on the terminal, and the end of a load once its last write went out.
// kinexa-cli against kinexa-drive-sim on a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// Runs `argv` with `inputFd` as its standard input and sends `signal` once `when` holds for
// the output so far; killed after `limitSeconds` (exit code -1).
ProcessResult runAndStop(const std::vector<std::string>& argv, int inputFd,
                         std::function<bool(const ProcessResult&)> when, int signal,
                         double limitSeconds = 60) {
  RunOptions options;
  options.limitSeconds = limitSeconds;
  options.inputFd = inputFd;
  options.stopWhen = std::move(when);
  options.stopSignal = signal;
  return runProcess(argv, options);
}

// The writes a drive heard: a load's commands begin with one of these letters.
int writesHeard(const LoggedDrive& drive) {
  int writes = 0;
  for (const std::string& command : drive.commands())
    if (!command.empty() && std::string("FHTLX").find(command[0]) != std::string::npos) ++writes;
  return writes;
}

// A pseudo-terminal in its line mode, as an operator's shell leaves it.
struct Terminal {
  Terminal() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    termios cooked{};
    tcgetattr(slave, &cooked);
    cooked.c_lflag |= ICANON | ECHO | ISIG;
    tcsetattr(slave, TCSANOW, &cooked);
  }
  ~Terminal() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  int master = -1;
  int slave = -1;
};

// Ctrl-C, Ctrl-\ and a kill while the load asks whether to overwrite the drive end the
// command at once: nothing written, exit 130, and the port free for the next command.
TEST(CliSignals, AStopAtTheLoadQuestionEndsItAtOnceAndFreesThePort) {
  LoggedDrive drive({"QM11@19200"});
  ASSERT_FALSE(drive.path.empty());
  const std::string file = temporaryPath("question.Q11");
  ASSERT_EQ(runProcess(drive.cliArgs({"save", file}), 60).exitCode, 0);
  const std::vector<std::string> load = drive.cliArgs({"--timeout", "30", "load", file});
  const auto asked = [](const ProcessResult& r) { return has(r.err, "? [y/N] "); };

  for (const int signal : {SIGINT, SIGQUIT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    Terminal terminal;
    ASSERT_GE(terminal.slave, 0);
    const ProcessResult r = runAndStop(load, terminal.slave, asked, signal, 30);
    EXPECT_EQ(r.exitCode, 130) << r.err;
    ASSERT_GE(r.secondsAfterStop, 0) << r.err;
    EXPECT_LT(r.secondsAfterStop, 2.0);
    EXPECT_TRUE(has(r.err, "Overwrite the motor parameters of the QM11")) << r.err;
    EXPECT_TRUE(has(r.err, "? [y/N] \nkinexa-cli: not loaded; the drive was left as it was\n"))
        << r.err;
    EXPECT_EQ(writesHeard(drive), 0) << drive.heard();

    // The port is closed with the program: the next command opens it at once.
    const ProcessResult next = runProcess(drive.cliArgs({"--timeout", "10", "identify"}), 30);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_FALSE(has(next.err, "cannot open")) << next.err;
  }
  std::remove(file.c_str());
}

// A stop that comes once the last write is on its way is no cut-short load: every value of
// the file went out, and the program says so (exit 130 for the stop).
TEST(CliSignals, CtrlCAfterTheLastWriteSaysEveryValueWentOut) {
  const std::string base = temporaryPath("last-write");
  const std::string file = base + ".Q11";
  {
    LoggedDrive drive({"QM11@19200"});
    ASSERT_EQ(runProcess(drive.cliArgs({"save", base}), 60).exitCode, 0);
  }
  // Each answer 80 ms late: the stop lands while the last write waits for its answer.
  LoggedDrive drive({"QM11@19200", "--fault", "slow=80"});
  ASSERT_FALSE(drive.path.empty());
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  constexpr int kWrites = 45;  // a QM11's load
  const ProcessResult r = runAndStop(
      drive.cliArgs({"--timeout", "40", "load", file, "--yes"}), input,
      [&](const ProcessResult&) { return writesHeard(drive) == kWrites; }, SIGINT, 90);
  close(input);
  ASSERT_GE(r.secondsAfterStop, 0) << r.out << r.err;
  EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
  EXPECT_EQ(writesHeard(drive), kWrites);
  EXPECT_TRUE(has(r.out, "of 45 commands acknowledged")) << r.out;
  EXPECT_FALSE(has(r.out, "interrupted after")) << r.out;
  EXPECT_TRUE(
      has(r.err, "interrupted after the last write: all 45 commands of " + file + " went out\n"))
      << r.err;
  EXPECT_FALSE(has(r.err, "holds only part")) << r.err;
  std::remove(file.c_str());
}

}  // namespace
}  // namespace kinexa::test
