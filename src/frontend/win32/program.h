// The desktop program on Windows from its arguments to its exit code: the options, the
// session, the window and its message loop, the last words. kinexa.exe is this and nothing
// more; the test build's scripted program (tests/win32gui/driver/) runs the same with a script
// working the window in place of the operator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frontend/win32/main_window.h"

namespace kinexa::win32 {

// Runs instead of the message loop once the window shows, and gives the exit code; the window
// is closed after it returns.
using WindowDriver = std::function<int(MainWindow&)>;

// `arguments` as the command line gives them, the program's name first; `showCommand` as
// wWinMain got it. Without a driver the operator works the window until it closes.
int runDesktopProgram(const std::vector<std::string>& arguments, int showCommand,
                      const WindowDriver& driver = {});

// The program's arguments as UTF-8, from the command line of the process.
std::vector<std::string> commandLineArguments();

// What the program has to say, where its caller reads it: the output it was given (a pipe, a
// file, wine's terminal), else the console of the command prompt it was started from, else a
// message box.
void sayToCaller(const std::string& text, bool error);

// Lets the window run (its messages, Timer1's ticks, painting) for `ms` milliseconds; false
// when the message loop was asked to end.
bool runMessagesFor(int ms);

}  // namespace kinexa::win32
