// Runs a piece of a test in a child process: bounded in time (a call that blocks fails the
// test instead of hanging it), killed at will, or without root's rights.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace kinexa::test {

// Runs `body` (returning a text) in a child and gives back its text, or nothing when it did
// not finish within `seconds` (the child is then killed). With `unprivileged`, a child of root
// first becomes the user "nobody", so that file permissions apply to it.
template <class Body>
std::optional<std::string> runInChild(int seconds, Body body, bool unprivileged = false) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(2);
    }
    const std::string text = body();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(channel[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  bool finished = false;
  for (int waited = 0; waited < seconds * 100;) {
    pollfd reading{channel[0], POLLIN, 0};
    if (::poll(&reading, 1, 10) == 0) {
      ++waited;
      continue;
    }
    char buffer[512];
    const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
    if (n <= 0) {
      finished = true;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(channel[0]);
  if (!finished) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace kinexa::test
