// The labels kinexa-cli prints for each model's parameters, in both languages.
#include <gtest/gtest.h>

#include "params/catalogue.h"

namespace kinexa::test {
namespace {

TEST(Catalogue, LabelsNameWhatTheRowHoldsOnTheModelInBothLanguages) {
  const struct {
    Family family;
    int number;
    int model;
    const char* german;
    const char* english;
  } cases[] = {
      {Family::G, 61, 8, "Konfiguration HICP", "Configuration HICP"},
      {Family::G, 26, 1, "Bus Timeout", "Bus timeout"},
      {Family::G, 26, 3, "Bus Timeout", "Bus timeout"},
      // Model 6 keeps the offset of jog mode 2 in row 26.
      {Family::G, 26, 6, "Tipp 2 Offs.", "Tipp 2 offs."},
      {Family::G, 27, 1, "Tipp 2 Offs.", "Tipp 2 offs."},
      {Family::E, 12, 8, "PCM Position 3", "PCM position 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " on model " + std::to_string(c.model));
    EXPECT_EQ(parameterLabel(c.family, c.number, c.model, 0), c.german);
    EXPECT_EQ(parameterLabel(c.family, c.number, c.model, 1), c.english);
  }
  EXPECT_EQ(findCatalogueEntry(Family::G, 26, 4), nullptr);  // model 4 does not read it
}

}  // namespace
}  // namespace kinexa::test
