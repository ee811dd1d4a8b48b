/*
 * Lists a model's parameters by trying each row number against the catalogue and taking the values
 * from a caller's function or the drive's store.
 */
#include "params/parameter_list.h"

#include "params/catalogue.h"
#include "params/store.h"
#include "state/kinexa.h"

namespace kinexa {

std::vector<ParameterLine> parameterLines(int model, int languageIndex,
                                          const std::function<std::string(Family, int)>& valueOf) {
  std::vector<ParameterLine> lines;
  for (Family family : {Family::E, Family::G}) {
    const int rows = family == Family::E ? kERows : kGRows;
    // The row counts bound the search, so a catalogue number at or beyond them would never be
    // listed.
    for (int number = 0; number < rows; ++number) {
      if (findCatalogueEntry(family, number, model) == nullptr) continue;
      lines.push_back({parameterCommand(model, family == Family::E ? 'e' : 'g', number),
                       valueOf(family, number),
                       parameterLabel(family, number, model, languageIndex), family, number});
    }
  }
  return lines;
}

std::vector<ParameterLine> driveParameterLines(const Kinexa& k, int languageIndex) {
  // Capturing k by reference is fine, as the function is used only during this call.
  return parameterLines(k.link.modelCode, languageIndex, [&k](Family family, int number) {
    return rowText(k.params, family, number);
  });
}

}  // namespace kinexa
