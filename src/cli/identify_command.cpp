#include <cstdio>

#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "link/drive_link.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

int runIdentify(Kinexa& k, const std::vector<std::string>& arguments) {
  double timeoutSeconds = 30;
  std::vector<std::string> rest;
  if (!takeTimeout(arguments, timeoutSeconds, rest)) return kExitUsage;
  if (!rest.empty()) return usageError("identify does not take \"" + rest[0] + "\"");

  createMainWindow(k);
  Runner runner(k);
  const bool found = runner.identify(timeoutSeconds);
  closeMainWindow(k);
  if (!found) return runner.failureStatus(timeoutSeconds);
  std::printf("%s\n%s\n", toTerminal(buildIdentityLine(k)).c_str(), modelName(k.link.modelCode));
  return kExitOk;
}

}  // namespace kinexa::cli
