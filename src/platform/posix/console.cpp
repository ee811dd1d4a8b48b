#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace kinexa {

namespace {

// The program's handler, and a pipe that a stop request writes one byte into, so that a wait
// for the operator's answer (poll() on it and on standard input) ends at once: a flag alone
// would be seen only after Enter, as a read() of the terminal is restarted after a signal.
// Both are set once, before any other thread runs.
void (*stopHandler)(int) = nullptr;
int stopPipe[2] = {-1, -1};

void onStopSignal(int signal) {
  // The handler runs between two instructions of whatever code the signal met: that code's
  // errno (a poll() or read() just returned) must read the same afterwards.
  const int savedErrno = errno;
  if (stopHandler != nullptr) stopHandler(signal);
  if (stopPipe[1] >= 0) {
    const char byte = 1;
    // The pipe cannot block (O_NONBLOCK); when it is full, the wait is ended already.
    [[maybe_unused]] const ssize_t put = ::write(stopPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

void catchSignal(int signal, bool unlessIgnored) {
  struct sigaction action {};
  if (unlessIgnored) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) return;
  }
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // The stop requests one at a time; the other calls go on where the signal met them (the
  // waits of the port and of the answer look at the flag and the pipe themselves).
  for (const int other : {SIGINT, SIGTERM, SIGQUIT, SIGHUP}) sigaddset(&action.sa_mask, other);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void catchStopRequests(void (*handler)(int)) {
  stopHandler = handler;
  if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    stopPipe[0] = -1;
    stopPipe[1] = -1;
  }
  catchSignal(SIGINT, false);
  catchSignal(SIGTERM, false);
  // Ctrl-\ too: its default ends the program on the spot, with the port open and the
  // console left raw.
  catchSignal(SIGQUIT, false);
  // Under nohup a closed terminal stays ignored.
  catchSignal(SIGHUP, true);
  std::signal(SIGPIPE, SIG_IGN);
}

AnswerRead readAnswerLine(std::string& line) {
  line.clear();
  const nfds_t watched = stopPipe[0] >= 0 ? 2 : 1;
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    const int ready = poll(fds, watched, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;  // the pipe tells whether it was a stop request
      return AnswerRead::End;
    }
    // The pipe is never emptied: a stop request stays one for every later question.
    if (watched == 2 && (fds[1].revents & POLLIN) != 0) return AnswerRead::Stopped;
    if (fds[0].revents == 0) continue;
    // One byte at a time, so that nothing after the line is taken from the input. A terminal
    // in its line mode has the whole line there once poll() says so.
    char byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return AnswerRead::End;
    if (byte == '\n') return AnswerRead::Line;
    if (line.size() < kMaxAnswerBytes) line += byte;
  }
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
