// kinexa-cli shell: one session that finds the drive once and takes the command line's
// commands one line at a time, with the link kept and polled between them.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"

namespace kinexa {
struct Kinexa;
}
namespace CLI {
class App;
}

namespace kinexa::cli {

struct ShellOptions {
  bool json = false;      // each command answers with one JSON line of its outcome
  int languageIndex = 0;  // 0 German, 1 English: the drive's labels
  std::string language = "de";
};
void describeShellCommand(CLI::App& app, ShellOptions& options);

// A command line as the shell's operator typed it, split into words: blanks separate them,
// double quotes keep blanks inside one ("save \"my file.kpar\""). False for an open quote.
bool splitShellLine(const std::string& line, std::vector<std::string>& words);

// Runs the session until Ctrl-D, "exit" or the end of the input. Exit status: 0 ended as
// asked, 3 no drive answered at the start, 130 a stop request at the start.
int runShell(Kinexa& k, double timeoutSeconds, const ShellOptions& options);

}  // namespace kinexa::cli
