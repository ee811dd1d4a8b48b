// kinexa-cli run once for a benchmark, its output thrown away, with its wall and processor time.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace kinexa::bench {

struct Timed {
  int exitCode = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // the program's, user and system
};

// Runs kinexa-cli with `args`; exitCode -1 when it could not start or did not exit.
inline Timed runCli(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {KINEXA_CLI_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Timed timed;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return timed;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  timed.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timed.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
  timed.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return timed;
}

}  // namespace kinexa::bench
