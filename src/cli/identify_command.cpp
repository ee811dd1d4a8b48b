/*
 * Searches for a drive within the given time and prints its identity line and model name, or
 * returns the runner's failure status.
 */
#include <cstdio>

#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/window_scope.h"
#include "link/drive_link.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

int runIdentify(Kinexa& k, double timeoutSeconds) {
  WindowScope window(k);
  Runner runner(k, DriveAccess::ReadOnly);
  const bool found = runner.identify(timeoutSeconds);
  // Closed before the result is looked at, so that both outcomes are reported after it.
  window.close();
  if (!found) return runner.failureStatus(timeoutSeconds);
  std::printf("%s\n%s\n", toTerminal(buildIdentityLine(k)).c_str(), modelName(k.link.modelCode));
  return kExitOk;
}

}  // namespace kinexa::cli
