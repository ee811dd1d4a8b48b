// The terminal a command-line program runs at: whether an operator can be asked there, and
// its keys one by one for the raw console to the drive.
#pragma once

#include <cstddef>
#include <string>

namespace kinexa {

// Calls `handler` when the operator or the system asks the program to stop: Ctrl-C, a quit
// key (Ctrl-\ on POSIX: SIGQUIT, no core dump), a kill (SIGTERM), a closed terminal or console
// window (SIGHUP on POSIX, where it stays ignored under nohup; the close, log-off and shut-down
// events on Windows). It runs in a signal handler or on another thread, so it may only set a
// lock-free atomic flag; errno is kept for the code it interrupted. A closed output then shows
// as a failed write, never as SIGPIPE.
void catchStopRequests(void (*handler)(int));

// How a question at the terminal ended.
enum class AnswerRead {
  Line,     // a line was typed and ended with Enter
  End,      // the input ended (or broke) before a whole line
  Stopped,  // a stop request came (catchStopRequests()), now or since it was caught
};

// Waits for the operator's answer to a question: one line typed at the terminal, without its
// line end (its first kMaxAnswerBytes bytes kept). A stop request ends the wait at once, so
// that Ctrl-C, Ctrl-\ or a kill at a question ends the command like anywhere else.
constexpr std::size_t kMaxAnswerBytes = 64;
AnswerRead readAnswerLine(std::string& line);

// True when standard input is a terminal (a question can be answered), false for a pipe, a
// file or nothing at all.
bool standardInputIsTerminal();

// Standard input in raw mode while it is a terminal (each key at once, no echo, no line
// editing), put back as it was on every way out.
class RawConsole {
 public:
  // Puts standard input in raw mode when it is a terminal; Ctrl-C still interrupts.
  RawConsole();
  // Puts the terminal back as it was.
  ~RawConsole();
  RawConsole(const RawConsole&) = delete;
  RawConsole& operator=(const RawConsole&) = delete;

  bool isTerminal() const { return raw_; }
  // Waits up to `timeoutMs` for input: true when some is there (or its end).
  bool waitForInput(int timeoutMs) const;
  // Reads what is there, without waiting: the count of bytes, 0 at the end of the input, -1
  // when nothing is there now.
  long read(char* buffer, std::size_t size) const;

 private:
  bool raw_ = false;
  unsigned char saved_[256] = {};  // the terminal's settings before (struct termios)
};

}  // namespace kinexa
