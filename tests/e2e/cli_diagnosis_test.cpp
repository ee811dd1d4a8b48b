// kinexa-cli on the diagnosis page: the diagnostic values, the failure memory and its file,
// and the terminal fed from a pipe and from a terminal, against kinexa-drive-sim on a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// A simulated drive on a pty, its side of the conversation logged.
struct Drive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  std::vector<std::string> cli(std::vector<std::string> args) const {
    return cliArgs(std::move(args));
  }
};

// The terminal's standard input is `inputFd`.
RunOptions fedFrom(int inputFd) {
  RunOptions options;
  options.limitSeconds = 90;
  options.inputFd = inputFd;
  return options;
}

// ... and once stderr says that the terminal has the line and its console is set up, the
// program gets `stopSignal`, or (signal 0) `typed` is written to `typeFd`, as a person at the
// console would type it.
RunOptions stoppedAtConsole(int inputFd, int stopSignal, int typeFd = -1, std::string typed = {}) {
  RunOptions options = fedFrom(inputFd);
  options.stopWhenErrHas = "Ctrl-] ends it";
  options.stopDelaySeconds = 0.3;
  options.stopSignal = stopSignal;
  options.typeFd = typeFd;
  options.typed = std::move(typed);
  return options;
}

TEST(CliDiagnosis, DiagPrintsTheValuesTheModelReads) {
  Drive drive({"QM18"});
  const ProcessResult r = runProcess(drive.cli({"diag", "--json", "--lang", "en"}), 90);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json document = nlohmann::json::parse(r.out);
  EXPECT_EQ(document["model"], "QM18");
  std::vector<std::string> names;
  for (const auto& value : document["values"]) names.push_back(value["name"]);
  // Model 8 never reads its battery ("b003"), so that value is not reported.
  const std::vector<std::string> expected = {
      "power_stage_temperature", "control_voltage", "power_stage_voltage", "motor_current",
      "digital_inputs",          "digital_output",  "motor_temperature",   "overload"};
  EXPECT_EQ(names, expected);
  const auto& temperature = document["values"][0];
  EXPECT_EQ(temperature["unit"],
            "\xC2\xB0"
            "C");
  EXPECT_DOUBLE_EQ(temperature["value"].get<double>(), 31.2);
  EXPECT_EQ(temperature["text"],
            "31.2 \xC2\xB0"
            "C");
  const std::string heard = drive.heard();
  EXPECT_TRUE(has(heard, "b008\n")) << heard;
  EXPECT_FALSE(has(heard, "b003\n")) << heard;

  Drive model1({"QM11"});
  const ProcessResult text = runProcess(model1.cli({"diag"}), 90);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_TRUE(has(text.out, "Motorstrom               120 mA\n")) << text.out;
  EXPECT_TRUE(has(text.out, "Spannung Batterie        3.62 V\n")) << text.out;
}

TEST(CliDiagnosis, FailuresPrintsTheEntriesAndExportsTheFile) {
  Drive drive({"QM11"});
  const std::string file = temporaryPath("failures.txt");
  std::remove(file.c_str());
  const ProcessResult r = runProcess(drive.cli({"failures", "--lang", "en", "--export", file}), 90);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, " Error  1:  0bh    Contouring error\n")) << r.out;
  EXPECT_TRUE(has(r.out, " Error 10:  00h    ---\n")) << r.out;
  const std::string bytes = readText(file);
  EXPECT_EQ(bytes.substr(0, 11), "QM11 24V \r\n") << bytes;
  EXPECT_TRUE(
      has(bytes, "\r\n\r\n Error  1:   Contouring error\r\n Error  2:   Battery low voltage\r\n"))
      << bytes;
  const std::string last = " Error 10:   ---\r\n";
  ASSERT_GT(bytes.size(), last.size());
  EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
  std::remove(file.c_str());

  // Something that is no regular file is refused before the drive is asked.
  const std::string fifo = temporaryPath("failures.fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ProcessResult refused = runProcess(drive.cli({"failures", "--export", fifo}), 30);
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_TRUE(has(refused.err, "not a regular file")) << refused.err;
  std::remove(fifo.c_str());
}

TEST(CliDiagnosis, TerminalFedFromAPipe) {
  Drive drive({"QM11"});
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "a0\r", 3), 3);
  close(input[1]);  // then the end of the input
  const ProcessResult r = runProcess(drive.cli({"terminal"}), fedFrom(input[0]));
  close(input[0]);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "QM11")) << r.out;  // the drive's answer to "a0"
  EXPECT_TRUE(has(r.err, "Ctrl-] ends it")) << r.err;
  // The drive was stopped before the terminal took the line, and heard the typed command.
  const std::string heard = drive.heard();
  const std::size_t stop = heard.rfind("\no\n");
  const std::size_t typed = heard.rfind("\na0\n");
  EXPECT_NE(stop, std::string::npos) << heard;
  EXPECT_NE(typed, std::string::npos) << heard;
  EXPECT_LT(stop, typed);
}

// A kill, Ctrl-C or Ctrl-\ (SIGQUIT) ends the terminal as Ctrl-] does: the console is put back.
TEST(CliDiagnosis, TerminalPutsARawConsoleBackOnASignal) {
  for (const int stop : {SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(stop);
    Drive drive({"QM11"});
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(slave, &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &cooked), 0);
    const ProcessResult r = runProcess(drive.cli({"terminal"}), stoppedAtConsole(slave, stop));
    EXPECT_EQ(r.exitCode, 130) << r.err;
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_EQ(after.c_iflag, cooked.c_iflag);
    close(master);
    close(slave);
  }
}

// A console's Backspace key gives 7Fh; the drive hears 08h, as from the window's field.
TEST(CliDiagnosis, TerminalSendsBackspaceAsTheWindowDoes) {
  Drive drive({"QM11"});
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string log = temporaryPath("backspace.log");
  std::vector<std::string> argv = drive.cli({"terminal"});
  argv.insert(argv.begin() + 1, {"--log", log});
  const ProcessResult r =
      runProcess(argv, stoppedAtConsole(slave, 0, master, std::string("a\x7f\x1d")));
  close(master);
  close(slave);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string text = readText(log);
  EXPECT_TRUE(has(text, "tx \\x08")) << text;
  EXPECT_FALSE(has(text, "\\x7f")) << text;
}

// The terminal's start is the window's "Stop": on a QM16LV the failure reset follows it, as
// after every stop of that model, before the terminal takes the line.
TEST(CliDiagnosis, TerminalOnAQM16LVStopsAndResetsTheFailureFirst) {
  Drive drive({"QM16LV"});
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "a0", 2), 2);
  close(input[1]);
  const ProcessResult r = runProcess(drive.cli({"terminal"}), fedFrom(input[0]));
  close(input[0]);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string heard = drive.heard();
  const std::size_t stop = heard.rfind("\no\n");
  const std::size_t reset = heard.rfind("\nS11103\n");
  const std::size_t typed = heard.rfind("\na0\n");
  ASSERT_NE(stop, std::string::npos) << heard;
  ASSERT_NE(reset, std::string::npos) << heard;
  ASSERT_NE(typed, std::string::npos) << heard;
  EXPECT_LT(stop, reset);
  EXPECT_LT(reset, typed);
}

}  // namespace
}  // namespace kinexa::test
