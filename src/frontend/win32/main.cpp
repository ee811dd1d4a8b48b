// kinexa.exe: the desktop program on Windows, native Win32 controls over the tool's core.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/options.h"
#include "frontend/session.h"
#include "frontend/win32/main_window.h"
#include "frontend/win32/script_run.h"
#include "frontend/win32/text_codec.h"
#include "frontend/win32/win32_dialogs.h"
#include "kinexa_version.h"
#include "platform/files.h"
#include "platform/win32/win32_text.h"
#include "state/kinexa.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A program of the window subsystem has no console of its own. What it has to say goes where
// its caller can read it: to the output it was given (a pipe, a file, wine's terminal), else to
// the console of the command prompt it was started from, else into a message box.
void say(const std::string& text, bool error) {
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
  MessageBoxW(nullptr, kinexa::win32::fromCp1252(text).c_str(), L"Kinexa",
              error ? MB_ICONERROR | MB_OK : MB_ICONINFORMATION | MB_OK);
}

// Pieces joined with append: gcc 12 takes `a + b + c` of strings for an overlapping copy.
std::string joinText(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

int usageError(const std::string& reason) {
  say(joinText({"kinexa: ", reason, "\n", kinexa::frontend::desktopUsageText()}), true);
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
  MessageBoxW(nullptr, kinexa::toWide(text).c_str(), L"Kinexa",
              MB_ICONERROR | MB_OK | MB_TASKMODAL);
  return kExitFailure;
}

// The options of the scripted runs, taken out before the shared options are read.
struct TestRun {
  std::string script;
  std::string output;
};

bool takeTestOptions(std::vector<std::string>& arguments, TestRun& run, std::string& error) {
  for (std::size_t i = 1; i < arguments.size();) {
    std::string* value = arguments[i] == "--test-script"   ? &run.script
                         : arguments[i] == "--test-output" ? &run.output
                                                           : nullptr;
    if (value == nullptr) {
      ++i;
      continue;
    }
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
      error = joinText({arguments[i], " needs a value"});
      return false;
    }
    *value = arguments[i + 1];
    arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                    arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  if (!run.script.empty() && run.output.empty()) run.output.assign(1, '.');  // the working folder
  return true;
}

int runTestScript(kinexa::win32::MainWindow& window, const TestRun& run) {
  std::vector<std::uint8_t> bytes;
  if (kinexa::Status read = kinexa::readFileStart(run.script, 1 << 20, bytes); !read.ok()) {
    const std::string reason = read.code == kinexa::StatusCode::Absent ? "no such file" : read.text;
    say(joinText({"kinexa: cannot read ", run.script, ": ", reason, "\n"}), true);
    return kExitUsage;
  }
  std::string error;
  std::vector<kinexa::win32::ScriptStep> steps;
  if (!kinexa::win32::parseScript(std::string(bytes.begin(), bytes.end()), steps, error)) {
    say(joinText({"kinexa: ", run.script, ": ", error, "\n"}), true);
    return kExitUsage;
  }
  // The checkpoints' files go into the folder, made when it is not there yet.
  std::error_code ignored;
  std::filesystem::create_directories(kinexa::toWide(run.output), ignored);
  const kinexa::win32::ScriptOutcome outcome = kinexa::win32::runScript(window, steps, run.output);
  std::string report;
  for (const std::string& line : outcome.log) report += joinText({line, "\n"});
  for (const std::string& line : outcome.errors) report += joinText({"error: ", line, "\n"});
  report += joinText({std::to_string(outcome.checkpoints), " checkpoint(s), ",
                      std::to_string(outcome.differences), " difference(s)\n"});
  say(report, false);
  return outcome.differences == 0 && outcome.errors.empty() ? kExitOk : kExitFailure;
}

// Creates the main window and runs the message loop until it closes (or the scripted run).
int runWindow(kinexa::Kinexa& k, const kinexa::frontend::Options& options, const TestRun& testRun,
              int showCommand) {
  using namespace kinexa;
  win32::Win32Dialogs dialogs(k);
  k.dialogs = &dialogs;
  win32::MainWindow window(k);
  if (!window.create()) {
    say("kinexa: the window cannot be created\n", true);
    k.dialogs = nullptr;
    return kExitFailure;
  }
  dialogs.setWindow(window.window());
  window.start();
  // A file named on the command line (Explorer's "open"): shown, nothing sent. A file that
  // cannot be shown is said in the status bar: the window shows either.
  frontend::showStartFile(k, options);
  window.sync();
  window.show(showCommand);

  int result = kExitOk;
  if (!testRun.script.empty()) {
    result = runTestScript(window, testRun);
    window.close();
    win32::runMessagesFor(0);
  } else {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Tab and the arrow keys move between the controls, as in any dialog.
      if (!window.takeDialogKeys(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    result = static_cast<int>(message.wParam);
  }
  if (!window.closed()) window.close();
  k.dialogs = nullptr;
  return result;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  using namespace kinexa;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(win32::toUtf8(wide[i]));
  LocalFree(wide);
  if (arguments.empty()) arguments.push_back("kinexa");

  TestRun testRun;
  std::string error;
  if (!takeTestOptions(arguments, testRun, error)) return usageError(error);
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
    say(frontend::desktopUsageText(), false);
    return kExitOk;
  }
  if (options.version) {
    say("kinexa " KINEXA_VERSION "\n", false);
    return kExitOk;
  }

  win32::becomeDpiAware();
  frontend::Session session;
  if (Status opened = frontend::openSession(options, session); !opened.ok())
    return usageError(opened.text);
  Kinexa& k = *session.k;

  // An exception that leaves the window's start or its loop is shown, and the program ends.
  int result = kExitOk;
  try {
    result = runWindow(k, options, testRun, showCommand);
  } catch (...) {
    return showException(std::current_exception());
  }
  if (!k.settingsError.empty()) {
    say(joinText(
            {"kinexa: cannot save the settings to ", k.settingsPath, ": ", k.settingsError, "\n"}),
        true);
    return kExitFailure;
  }
  return result;
}
