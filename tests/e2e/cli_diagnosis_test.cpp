// kinexa-cli on the diagnosis page: the diagnostic values, the failure memory and its file,
// and the terminal fed from a pipe and from a terminal, against kinexa-drive-sim on a pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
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

extern char** environ;

namespace kinexa::test {
namespace {

// A simulated drive on a pty, its side of the conversation logged.
struct Drive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  std::vector<std::string> cli(std::vector<std::string> args) const {
    return cliArgs(std::move(args));
  }
};

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs argv with `inputFd` as its standard input; SIGTERM once stderr holds `stopWhen`.
// Once stderr holds `stopWhen`, the program gets `stopSignal`, or (signal 0) `typed` is
// written to `typeFd`, as a person at the console would type it.
ProcessResult runWithInput(const std::vector<std::string>& argv, int inputFd,
                           const std::string& stopWhen = {}, int stopSignal = SIGTERM,
                           double limitSeconds = 90, int typeFd = -1,
                           const std::string& typed = {}) {
  ProcessResult result;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (spawned != 0) return result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  bool stopped = false;
  int waitedMs = 0;
  while (open > 0 && waitedMs < limitSeconds * 1000) {
    if (!stopped && !stopWhen.empty() && has(result.err, stopWhen)) {
      usleep(300'000);  // the console is set up by then
      if (stopSignal != 0) {
        kill(pid, stopSignal);
      } else if (write(typeFd, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
        kill(pid, SIGTERM);
      }
      stopped = true;
    }
    if (poll(fds, 2, 100) == 0) waitedMs += 100;
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || fd.revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        fd.fd = -1;
        --open;
      } else {
        (fd.fd == out[0] ? result.out : result.err).append(buffer, n);
      }
    }
  }
  if (open > 0) kill(pid, SIGKILL);
  for (pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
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
  const std::string bytes = readFile(file);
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
  const ProcessResult r = runWithInput(drive.cli({"terminal"}), input[0]);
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
    const ProcessResult r = runWithInput(drive.cli({"terminal"}), slave, "Ctrl-] ends it", stop);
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
      runWithInput(argv, slave, "Ctrl-] ends it", 0, 90, master, std::string("a\x7f\x1d"));
  close(master);
  close(slave);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
  const ProcessResult r = runWithInput(drive.cli({"terminal"}), input[0]);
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
