#include "frontend/win32/program.h"

#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <string_view>

#include "frontend/options.h"
#include "frontend/session.h"
#include "frontend/win32/text_codec.h"
#include "frontend/win32/win32_dialogs.h"
#include "kinexa_version.h"
#include "platform/win32/win32_text.h"
#include "state/kinexa.h"

namespace kinexa::win32 {

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Pieces joined with append: gcc 12 takes `a + b + c` of strings for an overlapping copy.
std::string joinText(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

int usageError(const std::string& reason) {
  sayToCaller(joinText({"kinexa: ", reason, "\n", frontend::desktopUsageText()}), true);
  return kExitUsage;
}

// The standard exception display: a message box with the exception's message (empty for one
// that is no standard exception), and the same line where the caller reads errors.
int showException(const std::exception_ptr& escaped) {
  std::string text;
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
  if (output != nullptr && output != INVALID_HANDLE_VALUE) {
    const std::string line =
        joinText({"kinexa: ", text.empty() ? "an unexpected error ended the program" : text, "\n"});
    DWORD written = 0;
    WriteFile(output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  // The window closed on the way out and asked the loop to end: a box would end on that
  // request at once.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  MessageBoxW(nullptr, toWide(text).c_str(), L"Kinexa", MB_ICONERROR | MB_OK | MB_TASKMODAL);
  return kExitFailure;
}

// Creates the main window and runs the message loop (or the driver) until it closes; the last
// words of the close in `closing`.
int runWindow(Kinexa& k, const frontend::Options& options, int showCommand,
              const WindowDriver& driver, std::string& closing) {
  Win32Dialogs dialogs(k);
  k.dialogs = &dialogs;
  MainWindow window(k);
  if (!window.create()) {
    sayToCaller("kinexa: the window cannot be created\n", true);
    k.dialogs = nullptr;
    return kExitFailure;
  }
  dialogs.setWindow(window.window());
  // A file named on the command line (Explorer's "open") is shown, nothing sent; one that
  // cannot be shown is said in the status bar.
  window.start({.desktopWindow = true, .startFile = options.file});
  window.show(showCommand);

  int result = kExitOk;
  if (driver) {
    result = driver(window);
    window.close();
    runMessagesFor(0);
  } else {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // The window's keys (Tab, Ctrl+Tab, Enter on the cover) are the core's rules.
      if (!window.takeDialogKeys(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    result = static_cast<int>(message.wParam);
  }
  if (!window.closed()) window.close();
  closing = window.closingMessage();
  k.dialogs = nullptr;
  return result;
}

}  // namespace

void sayToCaller(const std::string& text, bool error) {
  // A program of the window subsystem has no console of its own.
  HANDLE output = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
      output = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
  }
  DWORD written = 0;
  if (output != nullptr && output != INVALID_HANDLE_VALUE &&
      WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
    return;
  MessageBoxW(nullptr, fromCp1252(text).c_str(), L"Kinexa",
              error ? MB_ICONERROR | MB_OK : MB_ICONINFORMATION | MB_OK);
}

bool runMessagesFor(int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(ms, 0));
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

std::vector<std::string> commandLineArguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(toUtf8(wide[i]));
  LocalFree(wide);
  if (arguments.empty()) arguments.push_back("kinexa");
  return arguments;
}

int runDesktopProgram(const std::vector<std::string>& given, int showCommand,
                      const WindowDriver& driver) {
  std::vector<std::string> arguments = given;
  if (arguments.empty()) arguments.push_back("kinexa");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  frontend::Options options;
  if (Status parsed =
          frontend::parseOptions(static_cast<int>(arguments.size()), argv.data(), false, options);
      !parsed.ok())
    return usageError(parsed.text);
  // A port that names no serial device would only be searched for ever.
  if (Status refused = frontend::checkGivenPorts(options); !refused.ok())
    return usageError(refused.text);
  if (options.help) {
    sayToCaller(frontend::desktopUsageText(), false);
    return kExitOk;
  }
  if (options.version) {
    sayToCaller("kinexa " KINEXA_VERSION "\n", false);
    return kExitOk;
  }

  becomeDpiAware();
  frontend::Session session;
  if (Status opened = frontend::openSession(options, session); !opened.ok())
    return usageError(opened.text);

  // An exception that leaves the window's start or its loop is shown, and the program ends.
  int result = kExitOk;
  std::string closing;
  try {
    result = runWindow(*session.k, options, showCommand, driver, closing);
  } catch (...) {
    return showException(std::current_exception());
  }
  if (!closing.empty()) {
    sayToCaller(joinText({"kinexa: ", closing, "\n"}), true);
    return kExitFailure;
  }
  return result;
}

}  // namespace kinexa::win32
