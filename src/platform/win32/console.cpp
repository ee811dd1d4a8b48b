#include <windows.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/console.h"

namespace kinexa {

namespace {

HANDLE standardInput() {
  return GetStdHandle(STD_INPUT_HANDLE);
}

bool isConsole(HANDLE input) {
  DWORD mode = 0;
  return input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
}

// The character a console input record types, or 0 for a key release, a bare Shift, a mouse
// move or a change of focus.
char typedChar(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return 0;
  return record.Event.KeyEvent.uChar.AsciiChar;
}

// Drops the console events that type nothing; true when a typed key waits.
bool keyWaiting(HANDLE input) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!PeekConsoleInputA(input, &record, 1, &count) || count == 0) return false;
    if (typedChar(record) != 0) return true;
    ReadConsoleInputA(input, &record, 1, &count);
  }
}

// A pipe has no event to wait on: it is looked at every few milliseconds.
constexpr DWORD kPipeLookMs = 10;

// The handler of catchStopRequests(); the console calls onConsoleEvent on a thread of its own.
// Set once, before any other thread runs.
void (*stopHandler)(int) = nullptr;
// The thread that waits for the operator's answer, and whether it waits now: a stop request
// cancels that read, which the console would otherwise end only with Enter.
HANDLE answeringThread = nullptr;
std::atomic<bool> answering{false};
std::atomic<bool> stopRequested{false};

void noteStopRequest(int signal) {
  const int savedErrno = errno;
  stopRequested.store(true);
  if (stopHandler != nullptr) stopHandler(signal);
  errno = savedErrno;
}

// Ends the read of readAnswerLine(): tried again for a moment, as the read may only be about
// to start when the request comes.
void cancelAnswer() {
  for (int attempt = 0; attempt < 50 && answering.load(); ++attempt) {
    if (answeringThread != nullptr) CancelSynchronousIo(answeringThread);
    Sleep(20);
  }
}

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (stopHandler == nullptr) return FALSE;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      noteStopRequest(SIGINT);
      cancelAnswer();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the program as soon as this returns (at the latest after 5 s): the
      // main thread gets the time to close the port, and its exit ends the program.
      noteStopRequest(SIGTERM);
      cancelAnswer();
      Sleep(3000);
      return TRUE;
    default:
      return FALSE;
  }
}

void onSignal(int signal) {
  noteStopRequest(signal);
}

}  // namespace

void catchStopRequests(void (*handler)(int)) {
  stopHandler = handler;
  if (answeringThread == nullptr)
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &answeringThread,
                    0, FALSE, DUPLICATE_SAME_ACCESS);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

AnswerRead readAnswerLine(std::string& line) {
  line.clear();
  const HANDLE input = standardInput();
  answering.store(true);
  AnswerRead result = AnswerRead::End;
  for (;;) {
    if (stopRequested.load()) {
      result = AnswerRead::Stopped;
      break;
    }
    // One byte at a time, so that nothing after the line is taken from the input; the console
    // hands out its typed line byte by byte.
    char byte = 0;
    DWORD got = 0;
    if (!ReadFile(input, &byte, 1, &got, nullptr) || got == 0) {
      // Ctrl-C ends the console's read before its handler has run on the other thread.
      const bool console = isConsole(input);
      for (int waited = 0; console && waited < 50 && !stopRequested.load(); ++waited) Sleep(10);
      result = stopRequested.load() ? AnswerRead::Stopped : AnswerRead::End;
      break;
    }
    if (byte == '\n') {
      result = AnswerRead::Line;
      break;
    }
    if (byte != '\r' && line.size() < kMaxAnswerBytes) line += byte;
  }
  answering.store(false);
  return result;
}

bool standardInputIsTerminal() {
  return isConsole(standardInput());
}

static_assert(sizeof(DWORD) <= 256, "the saved console mode fits its room");

RawConsole::RawConsole() {
  const HANDLE input = standardInput();
  DWORD mode = 0;
  if (!isConsole(input) || !GetConsoleMode(input, &mode)) return;
  std::memcpy(saved_, &mode, sizeof mode);
  // Every key as typed, at once: no line editing, no echo. Processed input stays, so that
  // Ctrl-C ends the command as everywhere else.
  DWORD raw = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  raw |= ENABLE_PROCESSED_INPUT;
  raw_ = SetConsoleMode(input, raw) != 0;
}

RawConsole::~RawConsole() {
  if (!raw_) return;
  DWORD mode = 0;
  std::memcpy(&mode, saved_, sizeof mode);
  SetConsoleMode(standardInput(), mode);
}

bool RawConsole::waitForInput(int timeoutMs) const {
  const HANDLE input = standardInput();
  const DWORD total = timeoutMs < 0 ? 0 : static_cast<DWORD>(timeoutMs);
  switch (GetFileType(input)) {
    case FILE_TYPE_CHAR:
      if (!isConsole(input)) return true;  // NUL: its end at once
      for (DWORD startMs = GetTickCount();;) {
        if (keyWaiting(input)) return true;
        const DWORD passedMs = GetTickCount() - startMs;
        if (passedMs >= total) return false;
        // Signalled by any console event; keyWaiting() drops those that type nothing.
        if (WaitForSingleObject(input, total - passedMs) != WAIT_OBJECT_0) return false;
      }
    case FILE_TYPE_PIPE:
      for (DWORD startMs = GetTickCount();;) {
        DWORD available = 0;
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;  // end
        if (available > 0) return true;
        const DWORD passedMs = GetTickCount() - startMs;
        if (passedMs >= total) return false;
        Sleep(total - passedMs < kPipeLookMs ? total - passedMs : kPipeLookMs);
      }
    default:
      return true;  // a file: its bytes or its end are there at once
  }
}

long RawConsole::read(char* buffer, std::size_t size) const {
  if (size == 0 || !waitForInput(0)) return -1;
  const HANDLE input = standardInput();
  if (isConsole(input)) {
    INPUT_RECORD records[64];
    const DWORD wanted = static_cast<DWORD>(size < 64 ? size : 64);
    DWORD count = 0;
    if (!ReadConsoleInputA(input, records, wanted, &count)) return 0;
    long done = 0;
    for (DWORD i = 0; i < count; ++i) {
      // A held key repeats as the console counts it.
      const char c = typedChar(records[i]);
      for (WORD r = 0; c != 0 && r < records[i].Event.KeyEvent.wRepeatCount; ++r) {
        if (static_cast<std::size_t>(done) < size) buffer[done++] = c;
      }
    }
    return done > 0 ? done : -1;
  }
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(size < 65536 ? size : 65536);
  if (!ReadFile(input, buffer, wanted, &got, nullptr)) return 0;  // a broken input ends it
  return static_cast<long>(got);
}

}  // namespace kinexa
