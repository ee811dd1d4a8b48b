// A scripted run of the window (kinexa-scripted.exe --test-script FILE --test-output FOLDER, the
// test build's kinexa.exe): operator actions on the real controls, one a line, and checkpoints
// at which every real control is compared with the model and the window is captured to PNG.
//
//   click NAME            a button or check box clicked
//   press NAME            the mouse held down on a button ...
//   release NAME          ... and let go
//   type NAME TEXT        TEXT typed over the field's text, key by key (Windows-1252)
//   commit NAME           Enter in the field
//   choose NAME INDEX     a list item, a radio button, or a page by its page index
//   scroll NAME POSITION  a scroll bar moved
//   wait MS               the window runs on (ticks, painting) for MS milliseconds
//   checkpoint NAME       FOLDER/NAME.txt lists the differences, FOLDER/NAME.png shows the window
//
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "frontend/win32/main_window.h"
#include "frontend/win32/program.h"

namespace kinexa::win32 {

struct ScriptStep {
  int line = 0;
  std::string verb;
  std::string name;      // the control's window name; a checkpoint's name
  std::string argument;  // the text, index, position or milliseconds
};

// False with the reason (and line) in `error` for a line that is no step.
bool parseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

// The outcome of a run: the differences found at all checkpoints, and what went wrong
// running it (a control that is not there, a file that cannot be written).
struct ScriptOutcome {
  int checkpoints = 0;
  int differences = 0;
  std::vector<std::string> errors;
  std::vector<std::string> log;  // one line per checkpoint
};

ScriptOutcome runScript(MainWindow& window, const std::vector<ScriptStep>& steps,
                        const std::string& outputFolder);

}  // namespace kinexa::win32
