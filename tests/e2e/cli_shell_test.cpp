// kinexa-cli shell in a pseudo-terminal, as a technician types at it: the drive found once,
// commands with the link kept, stop and Ctrl-C reaching the drive, Ctrl-D ending the session;
// and the same commands from a script's pipe with one JSON line each.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// kinexa-cli on the far side of a pseudo-terminal: what it writes is read as the operator
// sees it, what is typed goes in as keys.
class TypedSession {
 public:
  explicit TypedSession(const std::vector<std::string>& argv) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("TERM", "dumb", 1);
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~TypedSession() {
    if (pid_ > 0 && exitCode_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  TypedSession(const TypedSession&) = delete;
  TypedSession& operator=(const TypedSession&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  void type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) ADD_FAILURE() << "cannot type";
  }
  // Waits until `piece` shows after what was waited for last; true when it did in time.
  bool waitFor(const std::string& piece, double seconds = 30) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      const std::size_t at = shown_.find(piece, seen_);
      if (at != std::string::npos) {
        seen_ = at + piece.size();
        return true;
      }
      if (Clock::now() >= deadline || !readSome()) return false;
    }
  }
  // Waits for the program's end; its exit code, or -1 when it did not end in time.
  int exitCode(double seconds = 10) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (exitCode_ == kRunning && Clock::now() < deadline) {
      readSome();
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return exitCode_ == kRunning ? -1 : exitCode_;
  }
  // Everything shown since the start.
  const std::string& shown() const { return shown_; }
  // What was shown after what was waited for last.
  std::string rest() const { return shown_.substr(seen_); }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRunning = -2;
  // Reads what is there, waiting a little when nothing is; false once the terminal is gone.
  bool readSome() {
    char bytes[4096];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got > 0) {
      shown_.append(bytes, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
  }
  pid_t pid_ = -1;
  int master_ = -1;
  int exitCode_ = kRunning;
  std::string shown_;
  std::size_t seen_ = 0;
};

constexpr const char* kPrompt = "kinexa> ";

// Polls the drive's log until `done` holds for what it heard, up to `seconds`.
template <typename Done>
bool driveHears(const LoggedDrive& drive, Done done, double seconds = 5) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done(drive.heard())) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The scripted session of a visit: found once, a value set, a bad line, a stop, a watch
// ended by Ctrl-C (the drive stopped) and one ended by a key (nothing sent), then Ctrl-D.
TEST(CliShell, ATypedSessionKeepsTheLinkAndStopsTheDriveOnCtrlC) {
  LoggedDrive drive({"QM18@57600"});
  ASSERT_FALSE(drive.path.empty());
  TypedSession shell(drive.cliArgs({"shell"}));
  ASSERT_TRUE(shell.started());
  ASSERT_TRUE(shell.waitFor(kPrompt, 60)) << shell.shown();

  shell.type("set e3 5\n");
  ASSERT_TRUE(shell.waitFor("+0000005")) << shell.shown();
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  EXPECT_TRUE(has(drive.heard(), "\nf03+0000005\n")) << drive.heard();

  // A line the shell cannot run gets its usage line, and the session goes on.
  for (const char* bad : {"frobnicate\n", "set e3\n", "jog + many\n", "save \"open\n"}) {
    SCOPED_TRACE(bad);
    shell.type(bad);
    ASSERT_TRUE(shell.waitFor("usage: ")) << shell.shown();
    ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  }

  const auto stops = [&] { return countOf(drive.heard(), "\no\n"); };
  shell.type("stop\n");
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  EXPECT_EQ(stops(), 1) << drive.heard();

  // Ctrl-C during the watch ends it and stops the drive as the window's stop button does.
  shell.type("monitor\n");
  ASSERT_TRUE(shell.waitFor(" rpm ")) << shell.shown();
  ASSERT_TRUE(shell.waitFor(" rpm ")) << shell.shown();
  shell.type("\x03");
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  EXPECT_TRUE(driveHears(drive, [](const std::string& heard) {
    return countOf(heard, "\no\n") == 2;
  })) << drive.heard();

  // A key ends the watch alone: no stop goes out.
  shell.type("monitor\n");
  ASSERT_TRUE(shell.waitFor(" rpm ")) << shell.shown();
  shell.type("q");
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(stops(), 2) << drive.heard();

  // Ctrl-C at the prompt drops the line typed so far; the session and the drive go on.
  shell.type("set e3 9\x03");
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(stops(), 2) << drive.heard();
  EXPECT_FALSE(has(drive.heard(), "\nf03+0000009\n")) << drive.heard();

  // The link was kept: the parameters were read out once for the whole session, and the
  // poll went on between the commands.
  shell.type("params\n");
  ASSERT_TRUE(shell.waitFor("\ne00 ")) << shell.shown();
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  EXPECT_EQ(countOf(drive.heard(), "\ne00\n"), 1) << drive.heard();

  shell.type("\x04");
  EXPECT_EQ(shell.exitCode(), 0) << shell.shown();
  // The port was let go: the next program opens it at once.
  const ProcessResult next = runProcess(drive.cliArgs({"--timeout", "10", "identify"}), 30);
  EXPECT_EQ(next.exitCode, 0) << next.err;
}

// Between the commands the link is polled with reads only: nothing but reads reaches the
// drive while the operator types nothing.
TEST(CliShell, AnIdleSessionOnlyReads) {
  LoggedDrive drive({"QM18@57600"});
  ASSERT_FALSE(drive.path.empty());
  TypedSession shell(drive.cliArgs({"shell"}));
  ASSERT_TRUE(shell.waitFor(kPrompt, 60)) << shell.shown();
  const std::size_t heardAtPrompt = drive.commands().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const std::vector<std::string> commands = drive.commands();
  ASSERT_GT(commands.size(), heardAtPrompt + 5) << "no poll between the commands";
  for (std::size_t i = heardAtPrompt; i < commands.size(); ++i)
    EXPECT_EQ(std::string("fhFHmonPtxLTXSK.,").find(commands[i].substr(0, 1)), std::string::npos)
        << commands[i];
  shell.type("exit\n");
  EXPECT_EQ(shell.exitCode(), 0) << shell.shown();
}

// A pulled cable: the session says so, the next command searches again and tells that no
// drive answered, and the session goes on to its end.
TEST(CliShell, APulledCableIsToldAndTheSessionGoesOn) {
  // A QM11's read-out takes about 50 commands; a few polls later the drive falls silent.
  LoggedDrive drive({"QM11@9600", "--fault", "silent-after=70"});
  ASSERT_FALSE(drive.path.empty());
  TypedSession shell(drive.cliArgs({"--timeout", "4", "shell"}));
  ASSERT_TRUE(shell.waitFor(kPrompt, 60)) << shell.shown();
  ASSERT_TRUE(shell.waitFor("was lost", 20)) << shell.shown();
  shell.type("diag\n");
  ASSERT_TRUE(shell.waitFor("no drive answered", 20)) << shell.shown();
  ASSERT_TRUE(shell.waitFor(kPrompt)) << shell.shown();
  shell.type("\x04");
  EXPECT_EQ(shell.exitCode(), 0) << shell.shown();
}

// From a script: each line one command, each answered with one JSON line of its outcome
// after the command's own output; a bad line is answered with exit 2 and the rest still run.
TEST(CliShell, AScriptGetsOneJsonLinePerCommand) {
  LoggedDrive drive({"QM18@57600"});
  ASSERT_FALSE(drive.path.empty());
  const std::string script = temporaryPath("shell-script.txt");
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("set e3 7\nbogus\ndo fast-stop\njog + 3\n", f);
    std::fclose(f);
  }
  const int input = open(script.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(input, 0);
  RunOptions options;
  options.inputFd = input;
  const ProcessResult r = runProcess(drive.cliArgs({"shell", "--json"}), options);
  close(input);
  std::remove(script.c_str());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* line :
       {"{\"command\":\"set e3 7\",\"exit\":0}\n", "{\"command\":\"bogus\",\"exit\":2}\n",
        "{\"command\":\"do fast-stop\",\"exit\":0}\n", "{\"command\":\"jog + 3\",\"exit\":0}\n"})
    EXPECT_TRUE(has(r.out, line)) << line << r.out;
  // What changes the drive is what the script asked for, nothing else: the write, the fast
  // stop and a jog byte at each of the three ticks.
  std::vector<std::string> changes;
  for (const std::string& command : drive.commands())
    if (!command.empty() && std::string("fhFHmonPtxLTXSK.,").find(command[0]) != std::string::npos)
      changes.push_back(command);
  EXPECT_EQ(changes, (std::vector<std::string>{"f03+0000007", "n", ",", ",", ","}))
      << drive.heard();
}

// The parameter file round in one session: saved from the drive and loaded back into it,
// the read-out made once for both.
TEST(CliShell, ASessionSavesAndLoadsTheParameterFile) {
  LoggedDrive drive({"QM11@19200"});
  ASSERT_FALSE(drive.path.empty());
  const std::string base = temporaryPath("shell-round");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const std::string script = "save " + base + "\nload " + base + ".Q11 --yes\n";
  ASSERT_EQ(write(pipeEnds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(pipeEnds[1]);
  RunOptions options;
  options.inputFd = pipeEnds[0];
  const ProcessResult r = runProcess(drive.cliArgs({"shell", "--json"}), options);
  close(pipeEnds[0]);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "{\"command\":\"save " + base + "\",\"exit\":0}\n")) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "{\"command\":\"load " + base + ".Q11 --yes\",\"exit\":0}\n"))
      << r.out << r.err;
  EXPECT_FALSE(readText(base + ".Q11").empty());
  EXPECT_EQ(countOf(drive.heard(), "\ne0\n"), 1) << drive.heard();
  std::remove((base + ".Q11").c_str());
}

}  // namespace
}  // namespace kinexa::test
