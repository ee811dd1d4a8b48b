// The progress of a read-out: one line on stderr rewritten in place while a person watches
// (stderr a terminal), and not a byte of it when stderr is a pipe.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// Runs `argv` with stdin, stdout and stderr on one pseudo-terminal; what it wrote there, and
// its exit code (-1 when it had to be killed after `limitSeconds`).
std::string runOnTerminal(const std::vector<std::string>& argv, int& exitCode,
                          double limitSeconds = 90) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execv(args[0], args.data());
    _exit(127);
  }
  std::string seen;
  exitCode = -1;
  if (pid < 0) return seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO: the program closed the terminal's last end
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    exitCode = WEXITSTATUS(status);
  }
  close(master);
  return seen;
}

TEST(CliProgress, AReadOutCountsItsParametersOnATerminalAndNowhereElse) {
  const std::string cli = KINEXA_CLI_PATH;
  int exitCode = 0;
  const std::string seen =
      runOnTerminal({cli, "--simulate", "QM11", "--lang", "de", "params"}, exitCode);
  ASSERT_EQ(exitCode, 0) << seen;
  // Each step of the count is written over the one before, from the first to the last.
  const std::regex step("\rParameter ([0-9]+) von ([0-9]+)");
  std::vector<int> counts;
  int total = -1;
  for (auto it = std::sregex_iterator(seen.begin(), seen.end(), step); it != std::sregex_iterator();
       ++it) {
    counts.push_back(std::stoi((*it)[1]));
    if (total < 0) total = std::stoi((*it)[2]);
    EXPECT_EQ(std::stoi((*it)[2]), total) << seen;
  }
  ASSERT_GT(counts.size(), 10u) << seen;
  EXPECT_EQ(counts.front(), 1) << seen;
  EXPECT_EQ(counts.back(), total) << seen;
  // A status line of the link in between takes the line away; it comes back where it was.
  for (std::size_t i = 1; i < counts.size(); ++i)
    EXPECT_TRUE(counts[i] == counts[i - 1] || counts[i] == counts[i - 1] + 1) << seen;
  // The line is taken away before the parameters are printed.
  const std::string last = "Parameter " + std::to_string(total) + " von " + std::to_string(total);
  const std::size_t lastStep = seen.rfind("\r" + last);
  const std::size_t blanked = seen.find("\r" + std::string(last.size(), ' ') + "\r", lastStep);
  ASSERT_NE(blanked, std::string::npos) << seen;
  EXPECT_LT(blanked, seen.find("\ne0", lastStep)) << seen;

  const ProcessResult piped = runProcess({cli, "--simulate", "QM11", "--lang", "de", "params"}, 90);
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_FALSE(has(piped.err, "Parameter ")) << piped.err;
  EXPECT_FALSE(has(piped.err, "\r")) << piped.err;
}

}  // namespace
}  // namespace kinexa::test
