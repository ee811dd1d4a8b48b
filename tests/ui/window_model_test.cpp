/*
 * Drives a WindowModel directly, with no real window, and checks the state it keeps and the events
 * it raises. Changes made by the program (the setters) are held apart from actions of the operator
 * (click, choose, typeText, keyPress, mouseDown), because the two fire handlers by different
 * rules. Two small designs give full control over the parents and kinds involved, while the real
 * design serves for field lengths, names and starting values. Handlers bound in the tests only
 * count, so an event too many shows up as clearly as a missing one.
 */
#include "ui/window_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/window_design.h"

namespace kinexa {
namespace {

// A small window of its own, one control of each kind whose events differ.
constexpr ControlId kForm = static_cast<ControlId>(0);
constexpr ControlId kRadio = static_cast<ControlId>(1);
constexpr ControlId kCheck = static_cast<ControlId>(2);
constexpr ControlId kScroll = static_cast<ControlId>(3);
constexpr ControlId kCombo = static_cast<ControlId>(4);
constexpr ControlId kButton = static_cast<ControlId>(5);
constexpr ControlId kStatus = static_cast<ControlId>(6);

// The rows stand in id order, and the form names itself as its parent. Lists are split at the
// newline, so "Deutsch" is item 0 and "English" item 1; the status bar's "150,450" gives two
// panels.
const ControlSpec kTestDesign[] = {
    {kForm, "Form1", ControlKind::Form, kForm, "caption", nullptr, {0, 0, 784, 562}},
    {kRadio, "RadioGroup1", ControlKind::RadioGroup, kForm, " Mode ", "A\nB\nC", {}},
    {kCheck, "CheckBox1", ControlKind::CheckBox, kForm, "On", nullptr, {}},
    {kScroll, "ScrollBar1", ControlKind::ScrollBar, kForm, "", nullptr, {}},
    {kCombo, "ComboBox1", ControlKind::ComboBox, kForm, "", "Deutsch\nEnglish", {}},
    {kButton, "Button1", ControlKind::Button, kForm, "Set", nullptr, {}},
    {kStatus, "StatusBar1", ControlKind::StatusBar, kForm, "150,450", nullptr, {}},
};

// The handlers hold this object's address, so it must stay where it was built and outlive every
// event the window raises. A copy would leave the counting with the original.
struct Counting {
  explicit Counting(WindowModel& w) {
    for (ControlId id : {kRadio, kCheck, kButton})
      w.bind(id, ControlEvent::Click, [this] { ++clicks; });
    // The choice list is bound to Change only; a Click raised by it would go uncounted.
    for (ControlId id : {kScroll, kCombo}) w.bind(id, ControlEvent::Change, [this] { ++changes; });
  }
  int clicks = 0;
  int changes = 0;
};

// The cases share one window and run in order: each "same" or "unchanged" row repeats the value
// its predecessor has just set, so the rows cannot be shuffled.
TEST(WindowModel, ProgramChangesFireOnlyWhereTheWindowLibraryDoes) {
  WindowModel w(kTestDesign);
  Counting n(w);
  const struct {
    const char* what;
    std::function<void()> change;
    int clicks;
    int changes;
  } cases[] = {
      {"radio group to a new item", [&] { w.setItemIndex(kRadio, 2); }, 1, 0},
      {"radio group to the same item", [&] { w.setItemIndex(kRadio, 2); }, 0, 0},
      {"check box checked", [&] { w.setChecked(kCheck, true); }, 1, 0},
      {"check box unchanged", [&] { w.setChecked(kCheck, true); }, 0, 0},
      {"scroll bar moved", [&] { w.setPosition(kScroll, 5); }, 0, 1},
      {"scroll bar unchanged", [&] { w.setPosition(kScroll, 5); }, 0, 0},
      {"choice list index", [&] { w.setItemIndex(kCombo, 1); }, 0, 0},
      {"choice list items",
       [&] {
         w.setItems(kCombo, {"x", "y", "z"});
       },
       0, 0},
      {"caption", [&] { w.setCaption(kButton, "Setzen"); }, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each row, so the expected numbers are what that one change fired, not running
    // totals.
    n.clicks = n.changes = 0;
    c.change();
    EXPECT_EQ(n.clicks, c.clicks);
    EXPECT_EQ(n.changes, c.changes);
  }
}

TEST(WindowModel, OperatorActionsChangeTheStateAndCallTheHandler) {
  WindowModel w(kTestDesign);
  Counting n(w);
  // The same list stays silent when setItemIndex moves it; only the operator's choice raises
  // Change.
  w.choose(kCombo, 1);
  EXPECT_EQ(w.state(kCombo).itemIndex, 1);
  EXPECT_EQ(w.state(kCombo).caption, "English");
  EXPECT_EQ(n.changes, 1);
  // Typed text selects the item it spells, or none.
  w.typeText(kCombo, "Deutsch");
  EXPECT_EQ(w.state(kCombo).itemIndex, 0);
  // One letter short of the item, so no item matches. The Change still fires, which makes three:
  // one choice and two typed texts.
  w.typeText(kCombo, "Deutsc");
  EXPECT_EQ(w.state(kCombo).itemIndex, -1);
  EXPECT_EQ(n.changes, 3);

  w.click(kCheck);
  EXPECT_TRUE(w.state(kCheck).checked);
  w.choose(kRadio, 1);
  EXPECT_EQ(w.state(kRadio).itemIndex, 1);
  // One from the check box and one from the radio group, whose choice raises Click rather than
  // Change.
  EXPECT_EQ(n.clicks, 2);

  // A disabled control takes no operator action.
  w.setEnabled(kButton, false);
  w.click(kButton);
  EXPECT_EQ(n.clicks, 2);
}

// The sign counts towards the length: "-12345678" has nine characters, and the first eight,
// "-1234567", are kept. Typed text replaces what the field held, so the rows may share one window.
TEST(WindowModel, TypedTextKeepsTheFieldsMaximumLength) {
  // The real design's entry fields: g0's entry takes 5 characters, the new target 8.
  WindowModel w(windowDesign());
  const struct {
    ControlId entry;
    const char* typed;
    const char* kept;
  } cases[] = {
      {ControlId::Memo64, "123456", "12345"},
      {ControlId::Memo64, "12345", "12345"},
      {ControlId::Memo64, "7", "7"},
      {ControlId::Memo52, "-12345678", "-1234567"},
      {ControlId::Memo52, "+9999999", "+9999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_GT(w.spec(c.entry).look.maxLength, 0);
    w.typeText(c.entry, c.typed);
    EXPECT_EQ(w.state(c.entry).caption, c.kept);
  }
}

TEST(WindowModel, KeepsStatusPanelsAndCountsRevisions) {
  WindowModel w(kTestDesign);
  ASSERT_EQ(w.state(kStatus).panels.size(), 2u);
  const auto before = w.state(kStatus).revision;
  w.setPanelText(kStatus, 1, "identity");
  w.setPanelText(kStatus, 1, "identity");  // no change, no new revision
  w.setPanelText(kStatus, 7, "nowhere");   // out of range, ignored
  EXPECT_EQ(w.panelText(kStatus, 1), "identity");
  EXPECT_EQ(w.panelText(kStatus, 7), "");
  // Of the three calls above, only the first changes anything, hence exactly one more.
  EXPECT_EQ(w.state(kStatus).revision, before + 1);
  // Out-of-range list indexes select nothing rather than a stray item.
  w.setItemIndex(kCombo, 9);
  EXPECT_EQ(w.state(kCombo).itemIndex, -1);
}

// A picture handed out for drawing is a new revision to paint; drawn again at its size, it
// reuses its room instead of allocating.
TEST(WindowModel, RedrawingAPictureBumpsTheRevisionAndKeepsItsRoom) {
  WindowModel w(kTestDesign);
  const auto before = w.state(kButton).revision;
  const auto draw = [&] {
    Picture& p = w.drawPicture(kButton);
    clearPicture(p, 10, 10);
    for (int i = 0; i < 100; ++i) lineTo(p, i, i);
    drawText(p, 1, 9, "x", 0, 8);
  };
  draw();
  EXPECT_EQ(w.state(kButton).revision, before + 1);
  // Taken after the first drawing, when the list has grown to its full size; an equal address
  // after the second shows that it was not reallocated.
  const PictureOp* ops = w.picture(kButton).ops.data();
  draw();
  EXPECT_EQ(w.state(kButton).revision, before + 2);
  EXPECT_EQ(w.picture(kButton).ops.data(), ops);
  // 100 lines and one text. Had clearPicture kept the earlier drawing, there would be 202.
  EXPECT_EQ(w.picture(kButton).ops.size(), 101u);
  EXPECT_EQ(w.picture(kButton).texts, std::vector<std::string>{"x"});
  EXPECT_TRUE(w.picture(kStatus).ops.empty());
}

// Also proves the names unique: of two controls sharing a name, one would be found under the
// other's id.
TEST(WindowDesign, EveryControlIsFoundByItsName) {
  WindowModel w(windowDesign());
  for (const ControlSpec& spec : windowDesign()) {
    ControlId id{};
    ASSERT_TRUE(w.findByName(spec.name, id)) << spec.name;
    EXPECT_EQ(id, spec.id);
  }
  EXPECT_FALSE(w.state(ControlId::Timer1).enabled);
  EXPECT_EQ(w.state(ControlId::Timer1).interval, 100);
  EXPECT_FALSE(w.state(ControlId::Image12).visible);
}

// A window with a cover over a page control: the rules of the cover and of a held button.
namespace cover {
// These names repeat some of the outer ones. In a test that says "using namespace cover", a bare
// kForm is ambiguous and will not compile.
constexpr ControlId kForm = static_cast<ControlId>(0);
constexpr ControlId kPages = static_cast<ControlId>(1);
constexpr ControlId kFirst = static_cast<ControlId>(2);
constexpr ControlId kSecond = static_cast<ControlId>(3);
constexpr ControlId kJog = static_cast<ControlId>(4);
constexpr ControlId kField = static_cast<ControlId>(5);
constexpr ControlId kCover = static_cast<ControlId>(6);
constexpr ControlId kOk = static_cast<ControlId>(7);

// The button and the field sit two levels down, on the first sheet of the page control, so they
// can be cut off through any ancestor. The cover is the form's own child and as large as the form.
const ControlSpec kDesign[] = {
    {kForm, "Form1", ControlKind::Form, kForm, "", nullptr, {0, 0, 784, 562}},
    {kPages,
     "PageControl1",
     ControlKind::PageControl,
     kForm,
     "",
     nullptr,
     {},
     true,
     true,
     0,
     {},
     0},
    {kFirst, "TabSheet1", ControlKind::TabSheet, kPages, "1", nullptr, {}},
    {kSecond, "TabSheet2", ControlKind::TabSheet, kPages, "2", nullptr, {}},
    {kJog, "Button6", ControlKind::Button, kFirst, "Tipp", nullptr, {}},
    {kField, "Memo52", ControlKind::Memo, kFirst, "", nullptr, {}},
    {kCover, "Panel1", ControlKind::Panel, kForm, "", nullptr, {0, 0, 784, 562}},
    {kOk, "Button53", ControlKind::Button, kCover, "OK", nullptr, {}},
};
}  // namespace cover

TEST(WindowModel, NoOperatorActionReachesAControlBehindTheCover) {
  using namespace cover;
  WindowModel w(kDesign);
  int actions = 0;
  int dismissed = 0;
  // Every event on every control behind the cover feeds one counter, so a single leak of any kind
  // is noticed.
  for (ControlEvent event :
       {ControlEvent::Click, ControlEvent::Change, ControlEvent::MouseDown, ControlEvent::MouseUp})
    for (ControlId id : {kPages, kJog, kField}) w.bind(id, event, [&actions] { ++actions; });
  w.bindKey(kField, [&actions](char&) { ++actions; });
  // The handler itself hides the cover; that is what ends the covered state.
  w.bind(kOk, ControlEvent::Click, [&] {
    ++dismissed;
    w.setVisible(kCover, false);
  });
  w.setCover(kCover, kOk);
  EXPECT_TRUE(w.covered());
  EXPECT_TRUE(w.hasFocus(kOk));
  EXPECT_FALSE(w.reachable(kJog));
  EXPECT_TRUE(w.reachable(kOk));
  // Shown disabled: the window's own controls outside the cover; the model's state stays.
  EXPECT_FALSE(w.shownEnabled(kPages));
  EXPECT_TRUE(w.shownEnabled(kJog));  // disabled with its page control
  EXPECT_TRUE(w.shownEnabled(kOk));
  EXPECT_TRUE(w.state(kPages).enabled);

  w.click(kJog);
  w.mouseDown(kJog);
  w.mouseUp(kJog);
  w.choose(kPages, 1);
  w.typeText(kField, "5");
  // A result of 0 means the key was swallowed, and the key handler was not asked.
  EXPECT_EQ(w.keyPress(kField, '5'), 0);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(w.state(kPages).itemIndex, 0);
  EXPECT_EQ(w.state(kField).caption, "");

  w.click(kOk);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(w.covered());
  EXPECT_TRUE(w.shownEnabled(kPages));
  w.click(kJog);
  // Exactly one: click raises Click alone, without MouseDown or MouseUp.
  EXPECT_EQ(actions, 1);
}

// However a hold ends, the button's MouseUp handler must run exactly once, or whatever MouseDown
// started would go on.
TEST(WindowModel, AHoldEndsWithItsReleaseOrWheneverItIsLost) {
  using namespace cover;
  struct Case {
    const char* what;
    std::function<void(WindowModel&)> lose;
  };
  const Case cases[] = {
      {"let go", [](WindowModel& w) { w.mouseUp(kJog); }},
      {"lost", [](WindowModel& w) { w.holdLost(); }},
      {"disabled", [](WindowModel& w) { w.setEnabled(kJog, false); }},
      {"hidden", [](WindowModel& w) { w.setVisible(kJog, false); }},
      {"its page off show", [](WindowModel& w) { w.setItemIndex(kPages, 1); }},
      {"its page chosen away", [](WindowModel& w) { w.choose(kPages, 1); }},
      {"its tab hidden", [](WindowModel& w) { w.setTabVisible(kFirst, false); }},
      {"the cover shown", [](WindowModel& w) { w.setVisible(kCover, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh window for each row, since most rows leave the button disabled, hidden or off show.
    WindowModel w(kDesign);
    w.setCover(kCover, kOk);
    // The cover is registered but hidden, so the button can be pressed, and the last row has a
    // cover to bring back.
    w.setVisible(kCover, false);
    int held = 0;
    w.bind(kJog, ControlEvent::MouseDown, [&held] { ++held; });
    w.bind(kJog, ControlEvent::MouseUp, [&held] { --held; });
    w.mouseDown(kJog);
    ASSERT_TRUE(w.holds(kJog));
    c.lose(w);
    // Presses minus releases: 1 would mean the release never came, -1 that it came twice.
    EXPECT_EQ(held, 0);
    EXPECT_FALSE(w.holds(kJog));
    // Nothing more when nothing is held: a late release or loss ends nothing twice.
    w.holdLost();
    EXPECT_EQ(held, 0);
  }
}

}  // namespace
}  // namespace kinexa
