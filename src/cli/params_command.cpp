#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/window_scope.h"
#include "link/drive_link.h"
#include "params/parameter_list.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

namespace {

// The read-out as one JSON document, keys in the order shown; texts go in as UTF-8, and the
// library escapes control characters.
nlohmann::ordered_json paramsJson(const Kinexa& k, const std::vector<ParameterLine>& lines) {
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  for (const ParameterLine& line : lines)
    parameters.push_back({{"name", toUtf8(line.name)},
                          {"value", toUtf8(line.value)},
                          {"label", toUtf8(line.label)}});
  return {{"model", toUtf8(modelName(k.link.modelCode))},
          {"identity", toUtf8(buildIdentityLine(k))},
          {"parameters", std::move(parameters)}};
}

}  // namespace

int runParams(Kinexa& k, double timeoutSeconds, const ParamsOptions& options) {
  WindowScope window(k);
  Runner runner(k, DriveAccess::ReadOnly);
  const bool done = runner.readOut(timeoutSeconds);
  window.close();
  if (!done) return runner.failureStatus(timeoutSeconds);

  const std::vector<ParameterLine> lines = driveParameterLines(k, options.languageIndex);
  if (options.json) {
    // toUtf8 leaves no invalid UTF-8 for dump() to throw on; "replace" guards the rest, and
    // the catch keeps whatever the library might still throw at this edge.
    try {
      const std::string text = paramsJson(k, lines).dump(
          2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      std::printf("%s\n", text.c_str());
    } catch (const nlohmann::json::exception& e) {
      std::fprintf(stderr, "kinexa-cli: cannot write the parameters as JSON: %s\n", e.what());
      return kExitFailed;
    }
  } else {
    for (const ParameterLine& line : lines)
      std::printf("%-5s %-9s %s\n", line.name.c_str(), toTerminal(line.value).c_str(),
                  toTerminal(line.label).c_str());
  }
  return kExitOk;
}

}  // namespace kinexa::cli
