#include "app/window_design.h"

#include <algorithm>
#include <vector>

namespace kinexa {

namespace {

// The parts' rows in id order. A control without a row, or with two, is a design fault
// that the tests catch; here such a control gets an empty label so nothing crashes.
std::vector<ControlSpec> assembleDesign() {
  std::vector<ControlSpec> rows;
  for (auto part : {shellDesign(), positioningPageDesign(), parameterPagesDesign(),
                    servicePagesDesign()})
    rows.insert(rows.end(), part.begin(), part.end());
  std::stable_sort(rows.begin(), rows.end(), [](const ControlSpec& a, const ControlSpec& b) {
    return static_cast<int>(a.id) < static_cast<int>(b.id);
  });
  std::vector<ControlSpec> design;
  for (int id = 0; id < kControlCount; ++id) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ControlSpec& spec) {
      return static_cast<int>(spec.id) == id;
    });
    if (row != rows.end()) {
      design.push_back(*row);
    } else {
      design.push_back(ControlSpec{static_cast<ControlId>(id), "?", ControlKind::Label,
                                   ControlId::Form1, "", nullptr, {}, false});
    }
  }
  return design;
}

}  // namespace

std::span<const ControlSpec> windowDesign() {
  static const std::vector<ControlSpec> design = assembleDesign();
  return design;
}

}  // namespace kinexa
