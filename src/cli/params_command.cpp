#include <cstdio>

#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "link/drive_link.h"
#include "params/catalogue.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

namespace {

struct ParameterLine {
  std::string name;   // "e3", "g09" as the drive numbers it for this model
  std::string value;  // the raw value text the drive reported
  std::string label;
};

// Every parameter the model reads, in read order (numbers rise through each family).
std::vector<ParameterLine> readParameters(const Kinexa& k, int languageIndex) {
  std::vector<ParameterLine> lines;
  const int model = k.link.modelCode;
  for (Family family : {Family::E, Family::G}) {
    const int rows = family == Family::E ? kERows : kGRows;
    for (int number = 0; number < rows; ++number) {
      if (findCatalogueEntry(family, number, model) == nullptr) continue;
      lines.push_back({parameterCommand(model, family == Family::E ? 'e' : 'g', number),
                       rowText(k.params, family, number),
                       parameterLabel(family, number, model, languageIndex)});
    }
  }
  return lines;
}

std::string jsonString(const std::string& windows1252) {
  std::string out = "\"";
  for (char c : toTerminal(windows1252)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int runParams(Kinexa& k, double timeoutSeconds, const ParamsOptions& options) {
  createMainWindow(k);
  Runner runner(k);
  const bool done = runner.readOut(timeoutSeconds);
  closeMainWindow(k);
  if (!done) return runner.failureStatus(timeoutSeconds);

  const std::vector<ParameterLine> lines = readParameters(k, options.languageIndex);
  if (options.json) {
    std::printf("{\"model\": %s, \"identity\": %s, \"parameters\": [",
                jsonString(modelName(k.link.modelCode)).c_str(),
                jsonString(buildIdentityLine(k)).c_str());
    for (std::size_t i = 0; i < lines.size(); ++i)
      std::printf("%s\n  {\"name\": %s, \"value\": %s, \"label\": %s}", i == 0 ? "" : ",",
                  jsonString(lines[i].name).c_str(), jsonString(lines[i].value).c_str(),
                  jsonString(lines[i].label).c_str());
    std::printf("\n]}\n");
  } else {
    for (const ParameterLine& line : lines)
      std::printf("%-5s %-9s %s\n", line.name.c_str(), toTerminal(line.value).c_str(),
                  toTerminal(line.label).c_str());
  }
  return kExitOk;
}

}  // namespace kinexa::cli
