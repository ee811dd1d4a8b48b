#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kinexa {

void catchStopRequests(void (*handler)(int)) {
  std::signal(SIGINT, handler);
  std::signal(SIGTERM, handler);
  // Ctrl-\ too: its default ends the program on the spot, with the port open and the
  // console left raw.
  std::signal(SIGQUIT, handler);
  if (std::signal(SIGHUP, handler) == SIG_IGN) std::signal(SIGHUP, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

bool standardInputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

static_assert(sizeof(termios) <= 256, "the saved settings fit their room");

RawConsole::RawConsole() {
  if (isatty(STDIN_FILENO) == 0) return;
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
  std::memcpy(saved_, &settings, sizeof settings);
  // Every byte as typed, at once: no line editing, no echo, no CR to LF, no flow control.
  // Signals stay, so that Ctrl-C ends the command as everywhere else.
  settings.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  raw_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings) == 0;
}

RawConsole::~RawConsole() {
  if (!raw_) return;
  termios settings{};
  std::memcpy(&settings, saved_, sizeof settings);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings);
}

bool RawConsole::waitForInput(int timeoutMs) const {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return poll(&fd, 1, timeoutMs < 0 ? 0 : timeoutMs) > 0;
}

long RawConsole::read(char* buffer, std::size_t size) const {
  if (!waitForInput(0)) return -1;
  const ssize_t n = ::read(STDIN_FILENO, buffer, size);
  if (n < 0) return errno == EINTR || errno == EAGAIN ? -1 : 0;  // a broken input ends it
  return static_cast<long>(n);
}

}  // namespace kinexa
