// The headless front end beyond the contract: what its picture shows (the page on show only,
// controls' own pictures stretched into their places and kept inside them, the cover over
// everything), where a click lands, and the keys a toolkit handles itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/window_design.h"
#include "frontend/headless/headless_window.h"
#include "frontend/headless/window_render.h"
#include "frontend/session.h"
#include "platform/clock.h"
#include "state/control_ids.h"
#include "ui/picture_png.h"
#include "ui/window_rules.h"

namespace kinexa::headless {
namespace {

using C = ControlId;

// Colours no control of the window has.
constexpr std::uint32_t kRed = 0xF01234;
constexpr std::uint32_t kBlue = 0x1234F0;

std::uint32_t pixel(const RgbImage& image, int x, int y) {
  const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 3];
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

int pixelsOf(const RgbImage& image, std::uint32_t color) {
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) count += pixel(image, x, y) == color ? 1 : 0;
  return count;
}

// Counts the calls of a control's click and change handlers.
struct HandlerCountsLite {
  int calls = 0;
  HandlerCountsLite(WindowModel& model, ControlId id) {
    model.bind(id, ControlEvent::Click, [this] { ++calls; });
    model.bind(id, ControlEvent::Change, [this] { ++calls; });
  }
};

class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("kinexa-headless-window-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (dir_ / "vtkx.ini").string();
    options.portsFile = (dir_ / "ports").string();
    session_.clock = &clock_;
    ASSERT_TRUE(frontend::openSession(options, session_).ok());
    window_ = std::make_unique<HeadlessWindow>(*session_.k);
    window_->start({});
  }
  void TearDown() override {
    window_.reset();
    std::filesystem::remove_all(dir_);
  }

  WindowModel& model() { return *session_.window; }
  RgbImage painted() { return paintPicture(window_->picture()); }
  void dismissStartPanel() { window_->input().click(model().coverDefault()); }
  // A picture of `width` x `height` for an Image control: its left half red, its right half
  // blue, and a line that runs far out of it.
  void drawHalves(ControlId image, int width, int height) {
    Picture& p = model().drawPicture(image);
    clearPicture(p, width, height);
    fillRect(p, 0, 0, width / 2, height, kRed);
    fillRect(p, width / 2, 0, width, height, kBlue);
    setPen(p, kRed, 3);
    moveTo(p, width / 2, height / 2);
    lineTo(p, width * 40, height / 2);
    window_->copyRevisions();
  }

  VirtualClock clock_;
  std::filesystem::path dir_;
  frontend::Session session_;
  std::unique_ptr<HeadlessWindow> window_;
};

TEST_F(HeadlessWindowTest, ThePictureIsTheWindowAtItsSizeWithTheStartPanelOverIt) {
  const RgbImage covered = painted();
  EXPECT_EQ(covered.width, 784);
  EXPECT_EQ(covered.height, 562);
  // The panel lies over the tab strip: its face there, where a tab's text stood otherwise.
  dismissStartPanel();
  ASSERT_FALSE(model().covered());
  const RgbImage open = painted();
  EXPECT_NE(covered.pixels, open.pixels);
  const Geometry pages = window_->shown().windowPlace(C::PageControl1);
  const ShownWindow::Tab first = window_->shown().tabs(C::PageControl1).front();
  int differing = 0;
  for (int y = pages.top + first.place.top; y < pages.top + first.place.top + first.place.height;
       ++y)
    for (int x = first.place.left; x < first.place.left + first.place.width; ++x)
      differing += pixel(covered, x, y) != pixel(open, x, y) ? 1 : 0;
  EXPECT_GT(differing, 20);
}

// An Image control's picture is stretched from its size to the control's place and kept
// inside it; a control on a page not on show, or hidden, is not painted at all.
TEST_F(HeadlessWindowTest, AControlsPictureFillsItsPlaceOnlyWhileItsPageShows) {
  dismissStartPanel();
  const Geometry place = window_->shown().windowPlace(C::Image1);
  ASSERT_GT(place.width, 40);
  drawHalves(C::Image1, 20, 10);  // far smaller than the place: stretched
  EXPECT_EQ(pixelsOf(painted(), kRed), 0) << "the diagram's page is not on show";

  window_->input().choose(C::PageControl1, model().pageIndexOf(C::TabSheet3));
  ASSERT_EQ(window_->shown().control(C::PageControl1).sheetOnShow, C::TabSheet3);
  const RgbImage shown = painted();
  const int middle = place.top + place.height / 4;
  EXPECT_EQ(pixel(shown, place.left + 2, middle), kRed);
  EXPECT_EQ(pixel(shown, place.left + place.width / 2 - 3, middle), kRed);
  EXPECT_EQ(pixel(shown, place.left + place.width / 2 + 3, middle), kBlue);
  EXPECT_EQ(pixel(shown, place.left + place.width - 2, middle), kBlue);
  // All red lies inside the place: the line that ran out of the picture is cut at its edge.
  const int inside = [&] {
    int count = 0;
    for (int y = place.top; y < place.top + place.height; ++y)
      for (int x = place.left; x < place.left + place.width; ++x)
        count += pixel(shown, x, y) == kRed ? 1 : 0;
    return count;
  }();
  EXPECT_EQ(pixelsOf(shown, kRed), inside);

  model().setVisible(C::Image1, false);
  window_->copyRevisions();
  EXPECT_EQ(pixelsOf(painted(), kRed), 0) << "hidden";
}

// A click lands on the topmost control on show at its point: a tab chooses its page, the
// start panel takes every click over the window, a disabled button takes none.
TEST_F(HeadlessWindowTest, AClickLandsOnWhatLiesTopmostThere) {
  OperatorInput& input = window_->input();
  const Geometry pages = window_->shown().windowPlace(C::PageControl1);
  const std::vector<ShownWindow::Tab> tabs = window_->shown().tabs(C::PageControl1);
  ASSERT_EQ(tabs.size(), 6u);
  const auto clickTab = [&](std::size_t tab) {
    const Geometry& t = tabs[tab].place;
    input.clickAt(pages.left + t.left + t.width / 2, pages.top + t.top + t.height / 2);
  };
  EXPECT_EQ(input.controlAt(pages.left + tabs[2].place.left + 4, pages.top + 8), C::Panel1);
  clickTab(2);
  EXPECT_EQ(model().state(C::PageControl1).itemIndex, 0) << "the start panel lies over the tabs";

  dismissStartPanel();
  clickTab(2);
  EXPECT_EQ(model().state(C::PageControl1).itemIndex, 2);
  EXPECT_EQ(window_->shown().control(C::PageControl1).sheetOnShow, C::TabSheet3);

  clickTab(0);
  int clicks = 0;
  model().bind(C::Button3, ControlEvent::Click, [&clicks] { ++clicks; });
  const Geometry start = window_->shown().windowPlace(C::Button3);
  EXPECT_EQ(input.controlAt(start.left + 3, start.top + 3), C::Button3);
  model().setEnabled(C::Button3, false);
  window_->copyRevisions();
  input.clickAt(start.left + 3, start.top + 3);
  EXPECT_EQ(clicks, 0);
  model().setEnabled(C::Button3, true);
  window_->copyRevisions();
  input.clickAt(start.left + 3, start.top + 3);
  EXPECT_EQ(clicks, 1);
}

// A click on a choice list's arrow drops it open over the window (on the text of a list that
// takes typed text it only puts the caret there); a click on one of its rows chooses that
// item (once), a click anywhere else only closes it.
TEST_F(HeadlessWindowTest, AListDroppedOpenTakesTheNextClick) {
  OperatorInput& input = window_->input();
  dismissStartPanel();
  window_->input().choose(C::PageControl1, model().pageIndexOf(C::TabSheet6));
  ASSERT_TRUE(window_->shown().onShow(C::ComboBox2));
  int changes = 0;
  model().bind(C::ComboBox2, ControlEvent::Change, [&changes] { ++changes; });
  const RgbImage closed = painted();
  const Geometry list = window_->shown().windowPlace(C::ComboBox2);
  const auto clickArrow = [&] {
    input.clickAt(list.left + list.width - 6, list.top + list.height / 2);
  };
  input.click(C::ComboBox2);
  EXPECT_FALSE(input.droppedList().shown);
  EXPECT_TRUE(window_->shown().hasFocus(C::ComboBox2));

  clickArrow();
  OperatorInput::DroppedList open = input.droppedList();
  ASSERT_TRUE(open.shown);
  ASSERT_GT(open.rows, 2);
  EXPECT_EQ(open.place.top, window_->shown().windowPlace(C::ComboBox2).top +
                                window_->shown().windowPlace(C::ComboBox2).height);
  EXPECT_NE(painted().pixels, closed.pixels);
  input.clickAt(open.place.left + 5, open.place.top + 1 + 2 * open.rowHeight + open.rowHeight / 2);
  EXPECT_FALSE(input.droppedList().shown);
  EXPECT_EQ(model().state(C::ComboBox2).itemIndex, open.first + 2);
  EXPECT_EQ(changes, 1);

  clickArrow();
  open = input.droppedList();
  ASSERT_TRUE(open.shown);
  input.clickAt(open.place.left + open.place.width + 20, open.place.top + 5);
  EXPECT_FALSE(input.droppedList().shown);
  EXPECT_EQ(changes, 1);
}

// A delay chosen with the keys in its dropped list stays chosen when the operator goes on to
// the next list: Home and Enter choose "1 s" once, and a click on "Verzoegerung 2" opens that
// list alone.
TEST_F(HeadlessWindowTest, AListChosenByKeysStaysWhenTheNextIsClicked) {
  OperatorInput& input = window_->input();
  dismissStartPanel();
  input.choose(C::PageControl1, model().pageIndexOf(C::TabSheet4));
  ASSERT_TRUE(window_->shown().onShow(C::ComboBox20));
  model().setItemIndex(C::ComboBox20, 2);
  window_->copyRevisions();
  ASSERT_EQ(model().state(C::ComboBox20).items.at(0), "1 s");
  int changes = 0;
  model().bind(C::ComboBox20, ControlEvent::Change, [&changes] { ++changes; });

  input.click(C::ComboBox20);
  ASSERT_TRUE(input.droppedList().shown);
  EXPECT_EQ(input.droppedList().highlight, 2);
  input.keyDown(Key::Home);
  EXPECT_EQ(input.droppedList().highlight, 0);
  EXPECT_EQ(changes, 0) << "the highlight is no choice yet";
  input.keyDown(Key::Enter);
  EXPECT_FALSE(input.droppedList().shown);
  EXPECT_EQ(model().state(C::ComboBox20).itemIndex, 0);
  EXPECT_EQ(changes, 1);

  // The click that moves on opens the second list and leaves the first as chosen.
  input.click(C::ComboBox21);
  EXPECT_EQ(input.droppedList().list, C::ComboBox21);
  input.keyDown(Key::Escape);
  EXPECT_FALSE(input.droppedList().shown);
  EXPECT_EQ(model().state(C::ComboBox20).itemIndex, 0);
  EXPECT_EQ(window_->shown().control(C::ComboBox20).index, 0);
  EXPECT_EQ(changes, 1);
}

// The keys a toolkit handles in a focused control: a closed plain list, a radio group and a
// scroll bar step their value in place, each step one operator action; a list that takes
// typed text keeps the arrows for its caret.
TEST_F(HeadlessWindowTest, ArrowsStepAFocusedListRadioGroupOrScrollBar) {
  OperatorInput& input = window_->input();
  dismissStartPanel();
  model().setRange(C::ScrollBar1, 0, 14);
  model().setPosition(C::ScrollBar1, 5);
  model().setItemIndex(C::ComboBox20, 2);
  model().setItemIndex(C::RadioGroup1, 0);
  window_->copyRevisions();
  const ScrollSteps steps = scrollSteps(model(), C::ScrollBar1);
  const int last = static_cast<int>(model().state(C::ComboBox20).items.size()) - 1;
  const struct {
    ControlId id;
    Key key;
    int value;  // the list's or group's index, the bar's position
  } cases[] = {
      {C::ComboBox20, Key::Down, 3},
      {C::ComboBox20, Key::Up, 2},
      {C::ComboBox20, Key::End, last},
      {C::ComboBox20, Key::Down, last},
      {C::ComboBox20, Key::Home, 0},
      {C::RadioGroup1, Key::Down, 1},
      {C::RadioGroup1, Key::Down, 0},
      {C::ScrollBar1, Key::Right, 5 + steps.small},
      {C::ScrollBar1, Key::PageUp, 5 + steps.small - steps.page},
      {C::ScrollBar1, Key::End, 14},
      {C::ScrollBar1, Key::Home, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(model().spec(c.id).name) + " key " +
                 std::to_string(static_cast<int>(c.key)));
    HandlerCountsLite counts(model(), c.id);
    const int before =
        c.id == C::ScrollBar1 ? model().state(c.id).position : model().state(c.id).itemIndex;
    model().setFocus(c.id);
    window_->copyRevisions();
    input.keyDown(c.key);
    input.keyUp(c.key);
    const int after =
        c.id == C::ScrollBar1 ? model().state(c.id).position : model().state(c.id).itemIndex;
    EXPECT_EQ(after, c.value);
    EXPECT_EQ(counts.calls, after == before ? 0 : 1);
  }
  const int port = model().state(C::ComboBox2).itemIndex;
  model().setFocus(C::ComboBox2);
  window_->copyRevisions();
  input.keyDown(Key::Down);
  EXPECT_EQ(model().state(C::ComboBox2).itemIndex, port);
}

// The keys the window's rules give the toolkit: Ctrl+Tab and Ctrl+Shift+Tab go round the
// pages, Enter in an entry field presses no "Set", Space on a button clicks it when let go,
// Alt+F4 closes the window (once, saving the settings).
TEST_F(HeadlessWindowTest, KeysTheToolkitHandles) {
  OperatorInput& input = window_->input();
  dismissStartPanel();
  const struct {
    Key key;
    int page;
  } pageKeys[] = {{Key::CtrlTab, 1},     {Key::CtrlTab, 2},     {Key::CtrlBackTab, 1},
                  {Key::CtrlBackTab, 0}, {Key::CtrlBackTab, 5}, {Key::CtrlTab, 0}};
  for (const auto& step : pageKeys) {
    input.keyDown(step.key);
    input.keyUp(step.key);
    EXPECT_EQ(model().state(C::PageControl1).itemIndex, step.page);
  }

  int sets = 0;
  model().bind(C::Button2, ControlEvent::Click, [&sets] { ++sets; });
  model().setFocus(C::Memo52);
  window_->copyRevisions();
  input.keyDown(Key::Char, '7');
  input.keyDown(Key::Enter);
  input.keyUp(Key::Enter);
  EXPECT_TRUE(model().state(C::Memo52).caption.ends_with("7"));
  EXPECT_EQ(sets, 0);

  input.keyDown(Key::Tab);  // from the entry field to its "Set"
  ASSERT_TRUE(window_->shown().hasFocus(C::Button2));
  input.keyDown(Key::Space);
  EXPECT_EQ(sets, 0) << "a button clicks when Space is let go";
  EXPECT_TRUE(input.shownPressed(C::Button2));
  input.keyUp(Key::Space);
  EXPECT_EQ(sets, 1);

  ASSERT_FALSE(std::filesystem::exists(dir_ / "vtkx.ini"));
  input.keyDown(Key::AltF4);
  window_->runFor(100);
  EXPECT_TRUE(window_->closed());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "vtkx.ini"));
  EXPECT_EQ(window_->closingMessage(), "");
  EXPECT_EQ(window_->host().msUntilTick(), -1);
}

// A click on the diagram scroll bar's trough steps it by the window rules' page step, on an
// arrow by the small step, each one operator action.
TEST_F(HeadlessWindowTest, TheScrollBarStepsByTheRulesSteps) {
  dismissStartPanel();
  window_->input().choose(C::PageControl1, model().pageIndexOf(C::TabSheet3));
  model().setRange(C::ScrollBar1, 0, 14);
  model().setPosition(C::ScrollBar1, 7);
  window_->copyRevisions();
  const ScrollSteps steps = scrollSteps(model(), C::ScrollBar1);
  const Geometry bar = window_->shown().windowPlace(C::ScrollBar1);
  const int middle = bar.top + bar.height / 2;
  const struct {
    const char* what;
    int x;
    int change;
  } clicks[] = {
      {"right arrow", bar.left + bar.width - 3, steps.small},
      {"left arrow", bar.left + 3, -steps.small},
      {"trough left of the thumb", bar.left + bar.height + 4, -steps.page},
      {"trough right of the thumb", bar.left + bar.width - bar.height - 4, steps.page},
  };
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.what);
    const int before = model().state(C::ScrollBar1).position;
    window_->input().clickAt(click.x, middle);
    EXPECT_EQ(model().state(C::ScrollBar1).position, before + click.change);
    EXPECT_EQ(window_->shown().control(C::ScrollBar1).position, before + click.change);
  }
}

}  // namespace
}  // namespace kinexa::headless
