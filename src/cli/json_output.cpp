#include "cli/json_output.h"

#include <cstdio>
#include <string>

#include "cli/runner.h"
#include "platform/network_port.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa::cli {

namespace {

// Texts come in as UTF-8 already; "replace" guards the rest, and the catch keeps whatever
// the library might still throw at this edge.
bool printDumped(const Json& value, int indent) {
  try {
    const std::string text = value.dump(indent, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
    return true;
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "kinexa-cli: cannot write JSON: %s\n", e.what());
    return false;
  }
}

}  // namespace

bool printJson(const Json& document) {
  return printDumped(document, 2);
}

bool printJsonLine(const Json& line) {
  return printDumped(line, -1) && flushOutput();
}

Json drivePortJson(const Kinexa& k) {
  const int index = k.settings.comPortIndex;
  return {{"port", comPortName(index)}, {"device", shownPortPath(k.port.comDevices[index])}};
}

}  // namespace kinexa::cli
