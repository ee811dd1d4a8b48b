// The window's layout rules, as every front end takes them from the core.
#include "ui/window_layout.h"

#include <gtest/gtest.h>

#include "app/window_design.h"
#include "state/control_ids.h"

namespace kinexa {
namespace {

// Each panel starts where the one before it ends, and the last one runs to the bar's right edge:
// 784 - 150 leaves 634. At 400 only 250 would be left, so the designed 450 stands and the panel
// reaches past the bar. Blanks round a number are ignored and an entry that is no number gives no
// panel, so the 30 after "x" starts at 100.
TEST(WindowLayout, StatusPanelsTakeTheDesignWidthsAndTheLastTheRest) {
  const struct {
    const char* widths;
    int barWidth;
    std::vector<std::pair<int, int>> panels;  // left, width
  } cases[] = {
      {"150,450", 784, {{0, 150}, {150, 634}}},
      {"150,450", 400, {{0, 150}, {150, 450}}},  // never narrower than designed
      {" 80 , 20,x,30", 200, {{0, 80}, {80, 20}, {100, 100}}},
      {"", 784, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.widths);
    // The panel widths are passed in the field that holds the caption of other controls.
    ControlSpec bar{ControlId{}, "StatusBar", ControlKind::StatusBar, ControlId{}, c.widths,
                    nullptr,     {}};
    std::vector<std::pair<int, int>> shown;
    for (const PanelPlace& p : statusPanelPlaces(bar, c.barWidth))
      shown.push_back({p.left, p.width});
    EXPECT_EQ(shown, c.panels);
  }
}

// The design is 60 x 13. An unwrapped text of 90 x 14 widens a left-aligned label to 90, but a
// right-aligned one gains only the height, so its right edge at 70 stays put.
TEST(WindowLayout, LabelsOnlyGrowAndOnlyWhereTheirTextNeedsIt) {
  const Geometry design{10, 20, 60, 13};
  const struct {
    const char* what;
    bool alignRight;
    bool wraps;
    TextExtent text;
    Geometry place;
  } cases[] = {
      {"long single line grows right", false, false, {90, 14}, {10, 20, 90, 14}},
      {"short text keeps the design size", false, false, {20, 10}, {10, 20, 60, 13}},
      {"right-aligned keeps its width", true, false, {90, 14}, {10, 20, 60, 14}},
      {"several lines grow down only", false, true, {200, 40}, {10, 20, 60, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(labelPlace(design, c.alignRight, c.wraps, c.text) == c.place);
  }
  EXPECT_TRUE(labelWraps("one\r\ntwo"));
  EXPECT_FALSE(labelWraps("one line"));
}

TEST(WindowLayout, RadioButtonsShareTheGroupBelowItsTitle) {
  const std::vector<Geometry> places = radioButtonPlaces(120, 74, 3, 13);
  ASSERT_EQ(places.size(), 3u);
  for (std::size_t i = 0; i < places.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(places[i].top, 15);  // below the title
    EXPECT_LE(places[i].top + places[i].height, 74);
    // 12 less than the group's 120, whatever the number of buttons.
    EXPECT_EQ(places[i].width, 108);
    if (i > 0) {
      EXPECT_GE(places[i].top, places[i - 1].top + places[i - 1].height);
    }
  }
  EXPECT_TRUE(radioButtonPlaces(120, 74, 0, 13).empty());
  // At a height of 10 the buttons cannot clear a title of 15, so just their number is checked
  // here, not their places.
  EXPECT_EQ(radioButtonPlaces(120, 10, 4, 13).size(), 4u);  // a squeezed group still has them
}

// The first case leaves a corner of 150 x 80 on the first screen and the one at 1700 still shows
// 124 columns of the second, so both stay. With 50 columns left, or none, the window goes to 10,
// 10.
TEST(WindowLayout, AStoredPositionIsKeptWhileAUsefulPartOfTheWindowIsOnAScreen) {
  const Geometry screens[] = {{0, 0, 1024, 740}, {1024, 0, 800, 600}};
  const struct {
    Geometry window;
    ScreenPoint shown;
  } cases[] = {
      {{40, 30, 784, 562}, {40, 30}},        {{1024 - 150, 740 - 80, 784, 562}, {874, 660}},
      {{1700, 100, 784, 562}, {1700, 100}},  // on the second screen
      {{1824 - 50, 30, 784, 562}, {10, 10}}, {{-5000, -5000, 784, 562}, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window.left);
    const ScreenPoint p = pulledOnScreen(c.window, screens);
    EXPECT_EQ(p.x, c.shown.x);
    EXPECT_EQ(p.y, c.shown.y);
  }
  // Without a screen no position can be kept, so even an ordinary one falls back.
  EXPECT_EQ(pulledOnScreen({40, 30, 784, 562}, {}).x, 10);
}

// Entry fields count every change, the two lists that take typed text count it on commit,
// and the rest take none.
TEST(WindowLayout, TypedTextCountsAsEachControlKindTakesIt) {
  int everyChange = 0;
  for (const ControlSpec& spec : windowDesign()) {
    SCOPED_TRACE(spec.name);
    const TextCommit commit = textCommitOf(spec);
    if (spec.kind == ControlKind::ComboBox) {
      const bool typed = spec.id == ControlId::ComboBox2 || spec.id == ControlId::ComboBox16;
      EXPECT_EQ(commit, typed ? TextCommit::OnCommit : TextCommit::None);
      EXPECT_EQ(takesTypedText(spec), typed);
    } else if (spec.kind == ControlKind::Edit || spec.kind == ControlKind::Memo) {
      EXPECT_EQ(commit, spec.look.readOnly ? TextCommit::None : TextCommit::EveryChange);
      everyChange += commit == TextCommit::EveryChange ? 1 : 0;
    } else {
      EXPECT_EQ(commit, TextCommit::None);
    }
  }
  // Keeps the loop from passing on a design whose entry fields are all missing or read-only.
  EXPECT_GT(everyChange, 10);
}

}  // namespace
}  // namespace kinexa
