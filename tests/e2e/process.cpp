/*
 * Starts the programs under test as child processes and collects what they print, how they exit
 * and how long they take. Every start goes through spawn, which puts the child's output on pipes;
 * runProcess then reads both pipes until they close, stopping or killing the child on the way if
 * asked. BackgroundProcess instead leaves the child running until stop or its destructor, and
 * LoggedDrive builds on it to run a simulator whose log file is read back as the list of commands
 * heard. Children inherit this program's environment, including the cache folder set here during
 * static initialisation.
 */
#include "e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scratch_folder.h"

extern char** environ;

namespace kinexa::test {

namespace {

// kinexa-cli remembers the rate a drive answered at in the user's cache folder: for the tests
// one in the test program's scratch folder, so that no case starts from what another case, or
// an earlier run of the tests, found on a pty of the same name, and no run writes to $HOME.
[[maybe_unused]] const bool kCacheInScratchFolder =
    setenv("XDG_CACHE_HOME", (scratchFolder() / "cache").c_str(), 1) == 0;

double now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The pointers lead into argv's own strings, so argv must outlive them unchanged. The null ends
// the list for posix_spawn.
std::vector<char*> argvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Starts argv with stdout and stderr on pipes (and stdin from `inputFd`, unless -1); returns
// the pid or -1.
int spawn(const std::vector<std::string>& argv, int& outFd, int& errFd, int inputFd = -1) {
  int out[2], err[2];
  // Close-on-exec keeps these ends out of other children. One that inherited a write end would
  // hold the pipe open, and the reader would wait for its end in vain. The dup2 copies on 0, 1 and
  // 2 do survive the exec.
  if (pipe2(out, O_CLOEXEC) != 0) return -1;
  if (pipe2(err, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  std::vector<char*> args = argvPointers(argv);
  // args[0] is used as a path, without a search through PATH.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write ends have to go, or the read ends would not report end of file when the
  // child exits.
  close(out[1]);
  close(err[1]);
  outFd = out[0];
  errFd = err[0];
  return pid;
}

}  // namespace

std::string programBesideTests(const std::string& name) {
  char self[4096];
  // readlink adds no terminating zero, so the length is passed on. If it fails, path is empty,
  // rfind gives npos, npos + 1 wraps to 0 and the bare name is returned.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
  return path.substr(0, path.rfind('/') + 1) + name;
}

ProcessResult runProcess(const std::vector<std::string>& argv, double limitSeconds) {
  RunOptions options;
  options.limitSeconds = limitSeconds;
  return runProcess(argv, options);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const RunOptions& options) {
  ProcessResult result;
  int outFd = -1, errFd = -1;
  const double start = now();
  const int pid = spawn(argv, outFd, errFd, options.inputFd);
  if (pid < 0) return result;
  // Counts the pipes still being read; the loop ends when both have closed.
  int open = 2;
  // With the read end gone, the child's writes to stdout fail. poll skips the -1 left in its
  // place.
  if (options.closedOutput) {
    close(outFd);
    outFd = -1;
    --open;
  }
  bool killed = false;
  bool stopped = false;
  double stoppedAt = -1;
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  while (open > 0) {
    const double left = options.limitSeconds - (now() - start);
    // Killed once only; the loop then goes on until the pipes have run dry.
    if (left <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    // An empty part must not count as found: find would match it at once, and an option left unset
    // would stop the child immediately.
    const auto holds = [](const std::string& text, const std::string& part) {
      return !part.empty() && text.find(part) != std::string::npos;
    };
    if (!stopped &&
        (holds(result.err, options.stopWhenErrHas) || holds(result.out, options.stopWhenOutHas) ||
         (options.stopWhen && options.stopWhen(result)))) {
      if (options.stopDelaySeconds > 0)
        usleep(static_cast<useconds_t>(options.stopDelaySeconds * 1e6));
      const std::string& typed = options.typed;
      // Without a signal the stop is text typed into typeFd. If that cannot be written in full,
      // SIGTERM ends the child instead of leaving it waiting for input.
      if (options.stopSignal != 0) {
        kill(pid, options.stopSignal);
      } else if (write(options.typeFd, typed.data(), typed.size()) !=
                 static_cast<ssize_t>(typed.size())) {
        kill(pid, SIGTERM);
      }
      stopped = true;
      // Taken after the delay and the stop itself, so secondsAfterStop covers only the child's
      // reaction.
      stoppedAt = now();
    }
    // stopWhen may look at something other than the pipes, such as a drive's log, which does not
    // wake poll; hence 2 ms rounds instead of 100.
    if (poll(fds, 2, options.stopWhen ? 2 : 100) < 0) break;
    for (pollfd& fd : fds) {
      // Any event counts, as a closed pipe may report POLLHUP without POLLIN.
      if (fd.fd < 0 || fd.revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        fd.fd = -1;
        --open;
      } else {
        (fd.fd == outFd ? result.out : result.err).append(buffer, n);
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double end = now();
  result.seconds = end - start;
  if (stoppedAt >= 0) result.secondsAfterStop = end - stoppedAt;
  // Death by a signal gives -1 like the time limit, so a test that expects 130 needs the program
  // to exit with that code itself.
  result.exitCode = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  int errFd = -1;
  pid_ = spawn(argv, stdoutFd_, errFd);
  // Stderr is not kept: with its read end closed, the child cannot block on a full pipe that
  // nobody reads.
  if (errFd >= 0) close(errFd);
}

BackgroundProcess::~BackgroundProcess() {
  stop();
}

// Returns an empty string if no full line comes before the limit or the end of output. The text
// stays buffered, so a second call gives the same line.
std::string BackgroundProcess::firstLine(double limitSeconds) {
  const double start = now();
  while (buffered_.find('\n') == std::string::npos && now() - start < limitSeconds) {
    pollfd fd{stdoutFd_, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(stdoutFd_, buffer, sizeof buffer);
    if (n <= 0) break;
    buffered_.append(buffer, n);
  }
  const std::size_t end = buffered_.find('\n');
  return end == std::string::npos ? std::string() : buffered_.substr(0, end);
}

int BackgroundProcess::stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Makes a second stop, such as the destructor's, return -1 without signalling a pid that may by
  // then belong to another process.
  pid_ = -1;
  if (stdoutFd_ >= 0) close(stdoutFd_);
  stdoutFd_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string temporaryPath(const std::string& name) {
  return (scratchFolder() / name).string();
}

std::string freshFolder(const std::string& name) {
  const std::string folder = temporaryPath(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  return folder;
}

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

int countOf(const std::string& text, const std::string& piece) {
  int count = 0;
  // Moves on by one character so that matches may share a line break: "\no\n" occurs twice in
  // "\no\no\n", where skipping the whole match would count one.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// A file that cannot be opened reads as empty, so a log can be polled before it exists.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ProcessResult runWithInput(const std::vector<std::string>& argv, Input input,
                           const std::string& typed, double limitSeconds) {
  // Only the program's standard input is the terminal or the pipe: neither end is inherited.
  int ends[2] = {-1, -1};  // the program's end, then the test's
  // The typed text is written before the program starts and waits in the terminal. The pipe case
  // ignores it and gives an immediate end of input.
  if (input == Input::Terminal) {
    if (openpty(&ends[1], &ends[0], nullptr, nullptr, nullptr) != 0) return {};
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    if (write(ends[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
      close(ends[0]);
      close(ends[1]);
      return {};
    }
  } else {
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    close(ends[1]);  // the end of the input at once
    ends[1] = -1;
  }
  RunOptions options;
  options.limitSeconds = limitSeconds;
  options.inputFd = ends[0];
  ProcessResult result = runProcess(argv, options);
  // Closed only after the run: losing the test's end earlier would hang up the terminal under the
  // program.
  for (const int end : ends)
    if (end >= 0) close(end);
  return result;
}

namespace {

std::string nextDriveLog() {
  // The counter gives each drive of this test program its own log; removing a leftover keeps an
  // earlier run's commands out.
  static int count = 0;
  std::string path = temporaryPath("drive-" + std::to_string(++count) + ".log");
  std::remove(path.c_str());
  return path;
}

std::vector<std::string> driveArgv(std::vector<std::string> simArgs, const std::string& log) {
  simArgs.insert(simArgs.begin(), KINEXA_DRIVE_SIM_PATH);
  simArgs.insert(simArgs.end(), {"--log", log});
  return simArgs;
}

}  // namespace

LoggedDrive::LoggedDrive(std::vector<std::string> simArgs)
    : log(nextDriveLog()), process(driveArgv(std::move(simArgs), log)) {
  // Waits for the simulator's first line; path stays empty if none comes, so tests check it first.
  // log must remain declared before process in the class, since process is built from it.
  path = process.firstLine();
}

LoggedDrive::~LoggedDrive() {
  std::remove(log.c_str());
}

std::vector<std::string> LoggedDrive::cliArgs(std::vector<std::string> args) const {
  args.insert(args.begin(), {KINEXA_CLI_PATH, "--com", "1=" + path});
  return args;
}

// Reads the whole log anew on each call, so it can be polled while the drive runs. A line ending
// in " rx a1" yields "a1"; lines without " rx " are skipped.
std::vector<std::string> LoggedDrive::commands() const {
  std::ifstream in(log);
  std::string line;
  std::vector<std::string> commands;
  while (std::getline(in, line)) {
    const std::size_t rx = line.find(" rx ");
    if (rx != std::string::npos) commands.push_back(line.substr(rx + 4));
  }
  return commands;
}

std::string LoggedDrive::heard() const {
  // The leading line break puts one on both sides of every command, so a search for "\ne0\n" finds
  // e0 but not e00, even as the first command.
  std::string text = "\n";
  for (const std::string& command : commands()) text.append(command).append("\n");
  return text;
}

}  // namespace kinexa::test
