// Output for scripts: a command's result as one JSON document, or as one JSON object a line
// for a command that tells its progress as it goes. Texts go in as UTF-8; the library
// escapes control characters.
#pragma once

#include <nlohmann/json.hpp>

namespace kinexa {
struct Kinexa;
}

namespace kinexa::cli {

using Json = nlohmann::ordered_json;

// The document, indented, on stdout; false (with the reason on stderr) when it could not be
// written as JSON.
bool printJson(const Json& document);
// The object on one line of stdout, flushed at once so that a reader sees it as it happens;
// false as printJson() or once the output is closed.
bool printJsonLine(const Json& line);

// The port the command works on: {"port": "COM 1", "device": "/dev/ttyUSB0"}, the device
// as the messages show it.
Json drivePortJson(const Kinexa& k);

}  // namespace kinexa::cli
