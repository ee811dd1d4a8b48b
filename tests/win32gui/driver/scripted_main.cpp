// kinexa-scripted.exe: kinexa.exe of the test build. The same program, with two more options:
//   --test-script FILE   a scripted run (script_run.h) works the window in place of the operator
//   --test-output DIR    where its checkpoints go (the working folder when not given)
// The run ends with the window's close; the exit code is 0 when no checkpoint found a
// difference and every step ran.
#include <windows.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/win32/program.h"
#include "platform/files.h"
#include "platform/win32/win32_text.h"
#include "win32gui/driver/script_run.h"

namespace {

using namespace kinexa;

// Pieces joined with append: gcc 12 takes `a + b + c` of strings for an overlapping copy.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

struct TestRun {
  std::string script;
  std::string output;
};

// Takes the test options out of the arguments, so that the program reads the rest as usual.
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
      error = joined({arguments[i], " needs a value"});
      return false;
    }
    *value = arguments[i + 1];
    arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                    arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  if (run.output.empty()) run.output.assign(1, '.');  // the working folder
  return true;
}

int runTestScript(win32::MainWindow& window, const TestRun& run,
                  const std::vector<win32::ScriptStep>& steps) {
  // The checkpoints' files go into the folder, made when it is not there yet.
  std::error_code ignored;
  std::filesystem::create_directories(toWide(run.output), ignored);
  const win32::ScriptOutcome outcome = win32::runScript(window, steps, run.output);
  std::string report;
  for (const std::string& line : outcome.log) report += joined({line, "\n"});
  for (const std::string& line : outcome.errors) report += joined({"error: ", line, "\n"});
  report += joined({std::to_string(outcome.checkpoints), " checkpoint(s), ",
                    std::to_string(outcome.differences), " difference(s)\n"});
  win32::sayToCaller(report, false);
  return outcome.differences == 0 && outcome.errors.empty() ? 0 : 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  std::vector<std::string> arguments = win32::commandLineArguments();
  TestRun run;
  std::string error;
  if (!takeTestOptions(arguments, run, error)) {
    win32::sayToCaller(joined({"kinexa-scripted: ", error, "\n"}), true);
    return 2;
  }
  if (run.script.empty()) return win32::runDesktopProgram(arguments, showCommand);
  std::vector<std::uint8_t> bytes;
  if (Status read = readFileStart(run.script, 1 << 20, bytes); !read.ok()) {
    win32::sayToCaller(joined({"kinexa-scripted: cannot read ", run.script, ": ", read.text, "\n"}),
                       true);
    return 2;
  }
  std::vector<win32::ScriptStep> steps;
  if (!win32::parseScript(std::string(bytes.begin(), bytes.end()), steps, error)) {
    win32::sayToCaller(joined({"kinexa-scripted: ", run.script, ": ", error, "\n"}), true);
    return 2;
  }
  return win32::runDesktopProgram(arguments, showCommand, [&](win32::MainWindow& window) {
    return runTestScript(window, run, steps);
  });
}
