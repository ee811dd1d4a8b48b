#include "app/window_design.h"

#include "ui/window_model.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kinexa {
namespace {

TEST(WindowDesign, EveryControlHasExactlyOneRowUnderItsOwnName) {
  std::map<int, int> rows;
  std::set<std::string> names;
  for (auto part :
       {shellDesign(), positioningPageDesign(), parameterPagesDesign(), servicePagesDesign()}) {
    for (const ControlSpec& spec : part) {
      ++rows[static_cast<int>(spec.id)];
      EXPECT_TRUE(names.insert(spec.name).second) << "two rows named " << spec.name;
    }
  }
  for (int id = 0; id < kControlCount; ++id) EXPECT_EQ(rows[id], 1) << "control id " << id;
}

TEST(WindowDesign, EveryControlSitsOnAContainer) {
  for (const ControlSpec& spec : windowDesign()) {
    if (spec.id == ControlId::Form1) continue;
    const ControlKind parent = windowDesign()[static_cast<int>(spec.parent)].kind;
    const bool container = parent == ControlKind::Form || parent == ControlKind::Panel ||
                           parent == ControlKind::GroupBox || parent == ControlKind::TabSheet ||
                           parent == ControlKind::PageControl || parent == ControlKind::RadioGroup;
    EXPECT_TRUE(container) << spec.name;
    if (spec.kind == ControlKind::TabSheet) {
      EXPECT_EQ(parent, ControlKind::PageControl) << spec.name;
    }
  }
}

// A notebook shows one of its pages from the start, in the model and so in every window:
// the parameter notebooks once showed an empty frame under their tabs until a tab was chosen.
TEST(WindowDesign, EveryNotebookShowsAPageFromTheStart) {
  const WindowModel window(windowDesign());
  for (const ControlSpec& spec : windowDesign()) {
    if (spec.kind != ControlKind::PageControl) continue;
    ControlId sheet{};
    EXPECT_TRUE(window.sheetOnShow(spec.id, sheet)) << spec.name;
  }
}

}  // namespace
}  // namespace kinexa
