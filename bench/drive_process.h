// kinexa-drive-sim in a process of its own for the benchmarks, so that a benchmark's CPU time
// is the tool's alone.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace kinexa::bench {

// The simulated drive `spec` ("QM11@9600") on a pty of its own; `path` names the pty, empty
// when it did not start.
struct DriveProcess {
  // With `log`, the drive writes what it hears and answers there (kinexa-drive-sim --log).
  explicit DriveProcess(const std::string& spec, const std::string& log = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = KINEXA_DRIVE_SIM_PATH;
    std::string logOption = "--log";
    std::vector<char*> args = {program.data(), const_cast<char*>(spec.c_str())};
    if (!log.empty()) {
      args.push_back(logOption.data());
      args.push_back(const_cast<char*>(log.c_str()));
    }
    args.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char c = 0;
    while (pid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') path += c;
    ::close(out[0]);
  }
  ~DriveProcess() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  pid_t pid = -1;
  std::string path;
};

}  // namespace kinexa::bench
