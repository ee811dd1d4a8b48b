// The parameters a model reads, as a list of rows: the read-out of `params`, the service
// report and its comparison with a parameter file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "state/records.h"

namespace kinexa {

struct Kinexa;

struct ParameterLine {
  std::string name;   // "e3", "g09" as the drive numbers it for this model
  std::string value;  // the value text
  std::string label;  // in the language asked for; empty for a parameter without one
  Family family;
  int number;
};

// Every parameter `model` reads, in read order (numbers rise through each family), with the
// value text `valueOf` gives.
std::vector<ParameterLine> parameterLines(int model, int languageIndex,
                                          const std::function<std::string(Family, int)>& valueOf);
// The same for the identified drive, with the values the drive reported as the pages show
// them.
std::vector<ParameterLine> driveParameterLines(const Kinexa& k, int languageIndex);

}  // namespace kinexa
