// Starting the tool's programs from tests: capture their output, bound their run time.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace kinexa::test {

// A program of the build, e.g. "kinexa-cli": it lies beside this test program. Found when the
// tests run, so that no build folder is compiled in and ccache reuses these objects in a
// clone in any other folder.
std::string programBesideTests(const std::string& name);

#define KINEXA_CLI_PATH (::kinexa::test::programBesideTests("kinexa-cli"))
#define KINEXA_DRIVE_SIM_PATH (::kinexa::test::programBesideTests("kinexa-drive-sim"))

struct ProcessResult {
  int exitCode = -1;  // -1 when it had to be killed
  std::string out;
  std::string err;
  double seconds = 0;
  double secondsAfterStop = -1;  // from the stop signal to its end; -1: none was sent
};

// Runs `argv` to its end (killed after `limitSeconds`), collecting stdout and stderr.
ProcessResult runProcess(const std::vector<std::string>& argv, double limitSeconds = 60);

struct RunOptions {
  double limitSeconds = 60;    // then it is killed (exitCode -1)
  bool closedOutput = false;   // its stdout is a pipe whose reader has gone away
  std::string stopWhenErrHas;  // `stopSignal` once stderr holds this text (empty: never)
  std::string stopWhenOutHas;  // ... or once stdout holds this text
  // ... or once this holds for the output so far (looked at every 2 ms)
  std::function<bool(const ProcessResult&)> stopWhen;
  int stopSignal = SIGTERM;
  // The stop waits this long once its condition holds (a console is set up by then).
  double stopDelaySeconds = 0;
  // With stopSignal 0 the stop is no signal: `typed` is written to `typeFd`, as a person at
  // the console types it (SIGTERM when it cannot be written).
  int typeFd = -1;
  std::string typed;
  int inputFd = -1;  // its standard input; -1: the test's own
};
ProcessResult runProcess(const std::vector<std::string>& argv, const RunOptions& options);

// A program that keeps running in the background, e.g. the simulated drive on a pty.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The first line it prints, waiting up to `limitSeconds`; empty when none came.
  std::string firstLine(double limitSeconds = 10);
  // Stops it with SIGTERM and returns its exit code.
  int stop();

 private:
  int pid_ = -1;
  int stdoutFd_ = -1;
  std::string buffered_;
};

// A file name in the test program's scratch folder, which goes when the program ends.
std::string temporaryPath(const std::string& name);
// An empty folder of that name there, made afresh.
std::string freshFolder(const std::string& name);

// Whether `text` holds `piece`, and how often (each place it starts at).
bool has(const std::string& text, const std::string& piece);
int countOf(const std::string& text, const std::string& piece);
// A file's bytes; empty when it cannot be read.
std::string readText(const std::string& path);

// What a program's standard input is: a pipe whose writer has closed it, or a terminal.
enum class Input { ClosedPipe, Terminal };
// Runs `argv` with that standard input; on the terminal `typed` has been typed before.
ProcessResult runWithInput(const std::vector<std::string>& argv, Input input,
                           const std::string& typed = {}, double limitSeconds = 90);

// kinexa-drive-sim on a pseudo-terminal, its side of the conversation logged.
struct LoggedDrive {
  // The drive and its options, e.g. {"QM11@19200", "--fault", "garbage"}.
  explicit LoggedDrive(std::vector<std::string> simArgs);
  ~LoggedDrive();
  LoggedDrive(const LoggedDrive&) = delete;
  LoggedDrive& operator=(const LoggedDrive&) = delete;

  // kinexa-cli's arguments with this drive as COM 1, then `args`.
  std::vector<std::string> cliArgs(std::vector<std::string> args) const;
  // The commands the drive heard, in order.
  std::vector<std::string> commands() const;
  // The same as one text, each command on a line of its own ("\nF0\nH0300050\n"), so that a
  // search for "\nF0\n" finds that command and no longer one.
  std::string heard() const;

  std::string log;
  BackgroundProcess process;
  std::string path;  // the pty the drive answers on; empty when it did not start
};

}  // namespace kinexa::test
