// The commands of kinexa-cli, with their command-line values already parsed. Each returns
// the program's exit status.
#pragma once

#include <string>
#include <vector>

namespace kinexa {
struct Kinexa;
}

namespace kinexa::cli {

int runIdentify(Kinexa& k, double timeoutSeconds);

struct ParamsOptions {
  bool json = false;
  int languageIndex = 0;  // 0 German, 1 English
};
int runParams(Kinexa& k, double timeoutSeconds, const ParamsOptions& options);

// NAME and VALUE as typed; both are checked here.
int runSet(Kinexa& k, double timeoutSeconds, const std::string& name, const std::string& value);

struct MonitorOptions {
  long ticks = -1;  // lines to print; -1: until Ctrl-C
  bool csv = false;
  bool reconnect = false;  // search a lost drive again instead of ending
};
int runMonitor(Kinexa& k, double timeoutSeconds, const MonitorOptions& options);

// The words of the action, e.g. {"direction", "cw"} or {"target", "2500"}.
int runDo(Kinexa& k, double timeoutSeconds, const std::vector<std::string>& words);
// Every action of `do`, one a line, for its help.
std::string doActionList();

}  // namespace kinexa::cli
