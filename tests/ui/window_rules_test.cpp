// The window's rules over the real window design, as the operator meets them: where Tab and
// Ctrl+Tab go, what a key does in each control, the scroll bar's steps, when typed text counts,
// and the window's look.
#include "ui/window_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/main_window.h"
#include "state/control_ids.h"
#include "ui/window_layout.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using Key = KeyInput::Key;

bool contains(const std::vector<ControlId>& ids, ControlId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The window as the operator meets it: created, the start panel on top.
struct Window {
  Window() : f(freshFolder("rules")) {
    createMainWindow(f.k);
    coverWithStartPanel(f.window);
  }
  void dismissStartPanel() { f.window.click(C::Button53); }
  AppFixture f;
  WindowModel& w = f.window;
};

TEST(TabOrder, WhileTheStartPanelShowsTabStaysOnItsOk) {
  Window s;
  EXPECT_EQ(tabOrder(s.w), std::vector<ControlId>{C::Button53});
  EXPECT_EQ(nextTabStop(s.w, C::Button53, false), C::Button53);
  EXPECT_EQ(nextTabStop(s.w, C::Button53, true), C::Button53);
}

TEST(TabOrder, RunsForwardsThroughTheControlsThatTakeInputOnTheFirstPage) {
  Window s;
  s.dismissStartPanel();
  const std::vector<ControlId> order = tabOrder(s.w);
  // The first page's controls the operator works with.
  for (C id : {C::Memo52, C::Button2, C::Button3, C::Button4, C::Button5, C::Button6, C::Button7,
               C::Button32, C::RadioGroup1, C::RadioGroup2, C::RadioGroup3, C::CheckBox1,
               C::BitBtn1, C::PageControl1}) {
    EXPECT_TRUE(contains(order, id)) << static_cast<int>(id);
  }
  // Read-only values, labels, boxes and pictures take no focus; nor do other pages' controls.
  for (C id : {C::Memo1, C::Memo47, C::Memo2, C::Memo89, C::Label4, C::Label52, C::GroupBox1,
               C::Image3, C::Image10, C::StatusBar1, C::Panel1, C::Button53, C::TabSheet1,
               C::ComboBox1, C::ComboBox2, C::Memo51, C::ScrollBar1, C::BitBtn2}) {
    EXPECT_FALSE(contains(order, id)) << static_cast<int>(id);
  }
  // Forwards from the page tabs into the page on show, as the dialog manager goes.
  EXPECT_EQ(order.front(), C::PageControl1);
  // The new target's entry field is followed by its "Set".
  const auto entry = std::find(order.begin(), order.end(), C::Memo52);
  ASSERT_NE(entry + 1, order.end());
  EXPECT_EQ(*(entry + 1), C::Button2);
  EXPECT_EQ(nextTabStop(s.w, C::Memo52, false), C::Button2);
  EXPECT_EQ(nextTabStop(s.w, C::Button2, true), C::Memo52);
  // Round at the ends; from a control that takes no focus, the next one that does.
  EXPECT_EQ(nextTabStop(s.w, order.back(), false), order.front());
  EXPECT_EQ(nextTabStop(s.w, order.front(), true), order.back());
  EXPECT_EQ(nextTabStop(s.w, C::Label52, false), C::Memo52);
}

// A page control's tabs are followed by the controls of its page on show, and only then by what
// comes after the page control in its box: on "Motorparameter", the sub-page's rows come right
// after its tabs, not after the file buttons below it.
TEST(TabOrder, GoesIntoThePageOnShowBeforeWhatFollowsItsPageControl) {
  Window s;
  s.dismissStartPanel();
  s.w.choose(C::PageControl1, s.w.pageIndexOf(C::TabSheet2));
  const std::vector<ControlId> order = tabOrder(s.w);
  const auto tabs = std::find(order.begin(), order.end(), C::PageControl2);
  ASSERT_NE(tabs, order.end());
  auto at = tabs + 1;
  int rows = 0;
  for (; at != order.end() && s.w.inside(*at, C::TabSheet7); ++at) ++rows;
  EXPECT_GT(rows, 4);  // "Kn.adresse", "Baudrate", "Bus Timeout", "Protokoll" and their "Set"s
  // Nothing of the sub-page after the first control outside it.
  for (; at != order.end(); ++at) EXPECT_FALSE(s.w.inside(*at, C::TabSheet7));
  EXPECT_EQ(nextTabStop(s.w, C::PageControl2, false), *(tabs + 1));
  EXPECT_EQ(nextTabStop(s.w, *(tabs + 1), true), C::PageControl2);
}

TEST(TabOrder, SkipsControlsOutOfReachAndFollowsThePageOnShow) {
  Window s;
  s.dismissStartPanel();
  s.w.setEnabled(C::Button3, false);
  s.w.setVisible(C::Button4, false);
  EXPECT_FALSE(contains(tabOrder(s.w), C::Button3));
  EXPECT_FALSE(contains(tabOrder(s.w), C::Button4));
  EXPECT_TRUE(contains(tabOrder(s.w), C::Button5));
  // A disabled box keeps the keyboard from all it holds.
  s.w.setEnabled(C::RadioGroup4, false);
  EXPECT_FALSE(contains(tabOrder(s.w), C::CheckBox1));

  // The settings page: its lists, the first page's buttons no more.
  s.w.choose(C::PageControl1, s.w.pageIndexOf(C::TabSheet6));
  const std::vector<ControlId> settings = tabOrder(s.w);
  EXPECT_TRUE(contains(settings, C::ComboBox1));
  EXPECT_TRUE(contains(settings, C::ComboBox2));
  EXPECT_FALSE(contains(settings, C::Button5));
  // The diagram page: its scroll bar.
  s.w.choose(C::PageControl1, s.w.pageIndexOf(C::TabSheet3));
  EXPECT_TRUE(contains(tabOrder(s.w), C::ScrollBar1));
}

TEST(Pages, CtrlTabStepsThroughTheTabsThatShowAndWraps) {
  Window s;
  s.dismissStartPanel();
  // The main pages in the order their tabs show.
  const C pages[] = {C::TabSheet1, C::TabSheet2, C::TabSheet3,
                     C::TabSheet5, C::TabSheet4, C::TabSheet6};
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    SCOPED_TRACE(i);
    s.w.choose(C::PageControl1, s.w.pageIndexOf(pages[i]));
    EXPECT_EQ(pageAfter(s.w, C::PageControl1, false), pages[(i + 1) % std::size(pages)]);
    EXPECT_EQ(pageAfter(s.w, C::PageControl1, true),
              pages[(i + std::size(pages) - 1) % std::size(pages)]);
  }
  // A hidden tab is stepped over.
  s.w.choose(C::PageControl1, s.w.pageIndexOf(C::TabSheet1));
  s.w.setTabVisible(C::TabSheet2, false);
  EXPECT_EQ(pageAfter(s.w, C::PageControl1, false), C::TabSheet3);
  s.w.choose(C::PageControl1, s.w.pageIndexOf(C::TabSheet3));
  EXPECT_EQ(pageAfter(s.w, C::PageControl1, true), C::TabSheet1);
  // The terminal leaves one tab: Ctrl+Tab stays on it.
  for (C sheet : {C::TabSheet1, C::TabSheet3, C::TabSheet4, C::TabSheet6})
    s.w.setTabVisible(sheet, false);
  s.w.choose(C::PageControl1, s.w.pageIndexOf(C::TabSheet5));
  EXPECT_EQ(pageAfter(s.w, C::PageControl1, false), C::TabSheet5);
  EXPECT_EQ(pageAfter(s.w, C::PageControl1, true), C::TabSheet5);
}

TEST(Pages, CtrlTabActsOnTheInnermostPagesOfTheFocusedControl) {
  Window s;
  s.dismissStartPanel();
  EXPECT_EQ(pageControlFor(s.w, C::Button3), C::PageControl1);
  EXPECT_EQ(pageControlFor(s.w, C::PageControl1), C::PageControl1);
  EXPECT_EQ(pageControlFor(s.w, C::Memo54), C::PageControl2);  // a motor parameter's entry
  EXPECT_EQ(pageControlFor(s.w, C::PageControl2), C::PageControl2);
  EXPECT_EQ(pageControlFor(s.w, C::Button41), C::PageControl1);  // the file strip under it
  EXPECT_EQ(pageControlFor(s.w, C::Button53), C::PageControl1);  // outside every page
}

TEST(Keys, EachControlTakesOnlyTheKeysItsRoleWants) {
  const KeyInput tab{Key::Tab, 0, false, false, false};
  const KeyInput backTab{Key::Tab, 0, true, false, false};
  const KeyInput ctrlTab{Key::Tab, 0, false, true, false};
  const KeyInput ctrlBackTab{Key::Tab, 0, true, true, false};
  const KeyInput enter{Key::Enter, 0, false, false, false};
  const KeyInput space{Key::Space, 0, false, false, false};
  const KeyInput digit{Key::Char, '5', false, false, false};
  const KeyInput backspace{Key::Char, '\b', false, false, false};
  const KeyInput arrow{Key::Other, 0, false, false, false};
  const KeyInput altF{Key::Char, 'f', false, false, true};
  const struct {
    const char* name;
    bool covered;
    C focused;
    KeyInput key;
    KeyAction action;
  } cases[] = {
      {"Tab in an entry field", false, C::Memo52, tab, KeyAction::FocusNext},
      {"Shift+Tab on a button", false, C::Button3, backTab, KeyAction::FocusPrevious},
      {"Ctrl+Tab", false, C::Button3, ctrlTab, KeyAction::NextPage},
      {"Ctrl+Shift+Tab", false, C::Memo52, ctrlBackTab, KeyAction::PreviousPage},
      {"Ctrl+Tab behind the start panel", true, C::Button53, ctrlTab, KeyAction::None},
      {"Tab on the start panel", true, C::Button53, tab, KeyAction::FocusNext},
      {"Enter on the start panel", true, C::Button53, enter, KeyAction::ClickDefault},
      {"Enter in a parameter's entry field", false, C::Memo52, enter, KeyAction::Forward},
      {"Enter on its Set", false, C::Button2, enter, KeyAction::None},
      {"Space on Tipp i", false, C::Button7, space, KeyAction::None},
      {"a digit in an entry field", false, C::Memo52, digit, KeyAction::Forward},
      {"Backspace in an entry field", false, C::Memo52, backspace, KeyAction::Forward},
      {"a digit on a button", false, C::Button3, digit, KeyAction::None},
      {"a digit in a read-only value", false, C::Memo1, digit, KeyAction::None},
      {"a digit in a plain list", false, C::ComboBox1, digit, KeyAction::None},
      {"a digit in the port list", false, C::ComboBox2, digit, KeyAction::Forward},
      {"Enter in the port list", false, C::ComboBox2, enter, KeyAction::Forward},
      {"an arrow key in an entry field", false, C::Memo52, arrow, KeyAction::None},
      {"Alt+F in an entry field", false, C::Memo52, altF, KeyAction::None},
      {"a digit in a field behind the panel", true, C::Memo52, digit, KeyAction::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window s;
    if (!c.covered) s.dismissStartPanel();
    EXPECT_EQ(keyAction(s.w, c.focused, c.key), c.action);
  }
  EXPECT_EQ(forwardedKey(enter), '\r');
  EXPECT_EQ(forwardedKey(space), ' ');
  EXPECT_EQ(forwardedKey(backspace), '\b');
  EXPECT_EQ(forwardedKey({Key::Escape, 0, false, false, false}), '\x1B');
  EXPECT_EQ(forwardedKey(arrow), 0);
}

TEST(Keys, EnterInAParameterEntryFieldSendsNothing) {
  Window s;
  s.dismissStartPanel();
  // The drive found, the window's operator types a new target and presses Enter as a front end
  // forwards it: nothing goes to the drive.
  for (int i = 0; i < 40; ++i) runTicks(s.f.k, 1);
  ASSERT_EQ(s.f.k.link.modelCode, 1);
  const KeyInput enter{Key::Enter, 0, false, false, false};
  s.w.typeText(C::Memo52, "1000");
  ASSERT_EQ(keyAction(s.w, C::Memo52, enter), KeyAction::Forward);
  EXPECT_EQ(s.w.keyPress(C::Memo52, forwardedKey(enter)), '\r');
  EXPECT_EQ(s.f.k.link.pendingRequest, kNoRequest);
}

TEST(ScrollBar, TheDiagramStepsOneMinuteWindowAtATime) {
  Window s;
  // Fifteen windows of 60 s: positions 0 to 14, one a step, for the arrows and the trough.
  EXPECT_EQ(s.w.state(C::ScrollBar1).minimum, 0);
  EXPECT_EQ(s.w.state(C::ScrollBar1).maximum, 14);
  const ScrollSteps steps = scrollSteps(s.w, C::ScrollBar1);
  EXPECT_EQ(steps.small, 1);
  EXPECT_EQ(steps.page, 1);
}

TEST(TypedText, CountsOnlyWhenItDiffersAndTheControlTakesIt) {
  Window s;
  s.dismissStartPanel();
  const std::string port = s.w.state(C::ComboBox2).caption;
  ASSERT_EQ(port, "COM 1");
  const struct {
    C id;
    std::string text;
    bool counts;
  } cases[] = {
      {C::ComboBox2, "COM 1", false},  // Enter on the port as it stands
      {C::ComboBox2, "COM 3", true},     {C::ComboBox2, "com 1", true},
      {C::ComboBox1, "Englisch", false},  // a plain list takes no typed text
      {C::Memo1, "12", false},            // nor a read-only value
      {C::Memo52, "12", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(typedTextCounts(s.w, c.id, c.text), c.counts) << c.text;
  }
}

TEST(Look, TheWindowsSizeFontAndColours) {
  const WindowLook& look = windowLook();
  EXPECT_EQ(look.width, 784);
  EXPECT_EQ(look.height, 562);
  ASSERT_FALSE(look.fontFamilies.empty());
  EXPECT_EQ(look.fontFamilies.front(), "Tahoma");
  EXPECT_EQ(look.fontPixels, 11);
  EXPECT_TRUE(look.bold);
  EXPECT_EQ(look.textColor, 0x000080u);
  EXPECT_EQ(look.pictureBackground, 0xFFFFFFu);
  EXPECT_EQ(look.dropDownItems, 16);
  // The design's window is that size.
  Window s;
  EXPECT_EQ(s.w.state(C::Form1).geometry.width, look.width);
  EXPECT_EQ(s.w.state(C::Form1).geometry.height, look.height);
}

TEST(Sheets, AreaAndTabsThatShow) {
  Window s;
  // A main page's client area in its page control: below the tab strip, inside the frame.
  EXPECT_EQ(sheetArea(s.w, C::TabSheet1), (Geometry{4, 28, 776, 511}));
  EXPECT_TRUE(tabShows(s.w, C::TabSheet2));
  s.w.setTabVisible(C::TabSheet2, false);
  EXPECT_FALSE(tabShows(s.w, C::TabSheet2));
  s.w.setTabVisible(C::TabSheet2, true);
  s.w.setVisible(C::TabSheet2, false);
  EXPECT_FALSE(tabShows(s.w, C::TabSheet2));
  EXPECT_FALSE(tabShows(s.w, C::Button3));  // no tab sheet at all
}

TEST(Reach, AControlOnAnotherPageIsWithinReachAHiddenTabsIsNot) {
  Window s;
  s.dismissStartPanel();
  EXPECT_TRUE(withinReach(s.w, C::Memo54));  // the motor parameters: a tab away
  EXPECT_FALSE(s.w.onShow(C::Memo54));
  s.w.setTabVisible(C::TabSheet2, false);
  EXPECT_FALSE(withinReach(s.w, C::Memo54));
  EXPECT_FALSE(withinReach(s.w, C::Memo92));  // the terminal's field, hidden while it is off
}

}  // namespace
}  // namespace kinexa::test
