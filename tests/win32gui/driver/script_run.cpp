/*
 * Turns script text into steps and works them on the real window, one after another. parseScript
 * checks every line against the verb table before anything runs, so runScript can rely on known
 * verbs, names where they are needed and whole numbers where they count. Between steps the message
 * loop runs, so that one action's messages are handled before the next begins. Failures of single
 * steps are gathered in the outcome rather than thrown.
 */
#include "win32gui/driver/script_run.h"

#include <charconv>
#include <sstream>

#include "frontend/win32/win32_dialogs.h"
#include "platform/files.h"
#include "ui/picture_png.h"
#include "win32gui/driver/control_access.h"

namespace kinexa::win32 {

namespace {

// The whole text has to be the number: "-1" passes, while "", "+5", "12x" and "3 " are refused.
// For "12x" `value` is still set to 12, so it counts only when the result is true.
bool toNumber(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

// Verbs and whether they take a control's name and an argument.
struct Verb {
  const char* word;
  bool takesName;
  bool takesArgument;
};
constexpr Verb kVerbs[] = {
    {"click", true, false}, {"press", true, false},  {"release", true, false},
    {"type", true, true},   {"commit", true, false}, {"choose", true, true},
    {"scroll", true, true}, {"wait", false, true},   {"checkpoint", true, false},
};

Status writeText(const std::string& path, const std::string& text) {
  return writeFileAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline splits at LF alone, so a CR LF file leaves the CR on the line, where it would end up
    // in the argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line.substr(first));
    ScriptStep step;
    step.line = number;
    words >> step.verb;
    const Verb* verb = nullptr;
    for (const Verb& known : kVerbs)
      if (step.verb == known.word) verb = &known;
    if (verb == nullptr) {
      error = "line " + std::to_string(number) + ": no such step: " + step.verb;
      return false;
    }
    if (verb->takesName) words >> step.name;
    if (verb->takesArgument) {
      // The argument is the rest of the line: blanks before it go, those inside and after it stay.
      // "type Memo52 1 000" gives "1 000".
      std::getline(words >> std::ws, step.argument);
      int number_ = 0;
      if (step.verb != "type" && !toNumber(step.argument, number_)) {
        error = "line " + std::to_string(number) + ": " + step.verb + " needs a number";
        return false;
      }
    }
    // "scroll 5" never gets here: 5 is taken as the name, and the empty argument is refused above
    // as no number.
    if (verb->takesName && step.name.empty()) {
      error = "line " + std::to_string(number) + ": " + step.verb + " needs a name";
      return false;
    }
    steps.push_back(step);
  }
  return true;
}

ScriptOutcome runScript(MainWindow& window, const std::vector<ScriptStep>& steps,
                        const std::string& outputFolder) {
  ScriptOutcome outcome;
  WindowModel& model = window.core().window;
  for (const ScriptStep& step : steps) {
    // Looked at before a step, not after, so a script whose last step closes the window ends
    // without an error.
    if (window.closed()) {
      outcome.errors.push_back("line " + std::to_string(step.line) + ": the window is closed");
      break;
    }
    int number = 0;
    // The result can go unused: only wait, choose and scroll read `number`, and parseScript has
    // checked theirs.
    toNumber(step.argument, number);
    if (step.verb == "wait") {
      if (!runMessagesFor(number)) break;
      continue;
    }
    if (step.verb == "checkpoint") {
      runMessagesFor(50);
      // RDW_UPDATENOW paints before the call returns, so the capture below gets freshly drawn
      // controls.
      RedrawWindow(window.window(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
      ++outcome.checkpoints;
      const std::vector<std::string> differences = differencesFromModel(window);
      outcome.differences += static_cast<int>(differences.size());
      std::string listing;
      for (const std::string& line : differences) listing += line + "\r\n";
      const std::string base = outputFolder + "/" + step.name;
      // Written even with no differences, as an empty file. A failed write is noted and the
      // picture is still tried.
      if (Status written = writeText(base + ".txt", listing); !written.ok())
        outcome.errors.push_back(base + ".txt: " + written.text);
      RgbImage image;
      if (!captureWindow(window.window(), image.width, image.height, image.pixels)) {
        outcome.errors.push_back(base + ".png: cannot capture the window");
      } else if (Status written = writeFileAtomically(base + ".png", encodePng(image));
                 !written.ok()) {
        outcome.errors.push_back(base + ".png: " + written.text);
      }
      outcome.log.push_back("checkpoint " + step.name + ": " + std::to_string(differences.size()) +
                            " difference(s)");
      for (const std::string& line : differences) outcome.log.push_back("  " + line);
      continue;
    }
    ControlId id{};
    // The name must be known to the model and have a real control too. Otherwise the step is
    // skipped and the run goes on.
    if (!model.findByName(step.name, id) || window.control(id) == nullptr) {
      outcome.errors.push_back("line " + std::to_string(step.line) + ": no control " + step.name);
      continue;
    }
    if (step.verb == "click")
      clickControl(window, id);
    else if (step.verb == "press")
      pressControl(window, id);
    else if (step.verb == "release")
      releaseControl(window, id);
    else if (step.verb == "type")
      typeKeys(window, id, step.argument, true);
    else if (step.verb == "commit")
      commitText(window, id);
    else if (step.verb == "choose")
      chooseItem(window, id, number);
    else if (step.verb == "scroll")
      scrollTo(window, id, number);
    if (!runMessagesFor(20)) break;
  }
  return outcome;
}

}  // namespace kinexa::win32
