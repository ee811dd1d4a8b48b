// The parameter catalogue: which numbers each drive model has, and what they are called.
#pragma once

#include <string>

#include "params/store.h"

namespace kinexa {

struct CatalogueEntry {
  Family family;
  int first;  // a range of numbers shares one label (PCM sets 1 to 7, model 7's g19..g23)
  int last;
  unsigned models;  // bit m-1 set: model m reads the parameter
  const char* german;
  const char* english;
};

// The entry of a parameter for a model, or nullptr when the model does not read it.
const CatalogueEntry* findCatalogueEntry(Family family, int number, int modelCode);
// Its label in the language (1 English, else German); ranges name their member, e.g.
// "PCM Position 3". Empty for parameters that have no label (read and kept only).
std::string parameterLabel(Family family, int number, int modelCode, int languageIndex);

}  // namespace kinexa
