// kinexa-cli: the tool's core driven from a terminal or a script, with a window model
// that has no widgets.
#include <cstdio>
#include <map>
#include <string>

#include "cli/commands.h"
#include "cli/runner.h"
#include "frontend/options.h"
#include "frontend/session.h"

int main(int argc, char** argv) {
  using namespace kinexa;
  frontend::Options options;
  std::string error;
  if (!frontend::parseOptions(argc, argv, true, options, error)) return cli::usageError(error);
  if (options.help) {
    std::fputs(frontend::usageText(), stdout);
    return cli::kExitOk;
  }
  if (options.version) {
    std::puts("kinexa-cli 1.18");
    return cli::kExitOk;
  }
  using Command = int (*)(Kinexa&, const std::vector<std::string>&);
  const std::map<std::string, Command> commands = {
      {"identify", cli::runIdentify}, {"params", cli::runParams}, {"set", cli::runSet},
      {"monitor", cli::runMonitor},   {"do", cli::runDo},
  };
  const auto command = commands.find(options.command);
  if (command == commands.end()) return cli::usageError("unknown command " + options.command);

  cli::catchSignals();
  frontend::Session session;
  if (!frontend::openSession(options, session, error)) return cli::usageError(error);
  Kinexa& k = *session.k;
  // The command line works on "COM 1" and leaves the window's settings file alone.
  k.settingsPath.clear();
  return command->second(k, options.arguments);
}
