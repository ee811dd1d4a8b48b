// The front ends' contract run against the headless window: every case of
// ui/front_end_contract.h through a probe that reads the headless window's own controls and
// acts on them as the operator would, on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "frontend/headless/headless_window.h"
#include "frontend/headless/window_render.h"
#include "frontend/session.h"
#include "platform/clock.h"
#include "ui/front_end_contract.h"
#include "ui/picture_png.h"

namespace kinexa::headless {
namespace {

// Reads go through `shown_` and operator actions through `window_.input()`, so a contract case
// sees the window's own state and not the model's. The probe holds only references and must not
// outlive the window.
class HeadlessProbe final : public contract::FrontEndProbe {
 public:
  explicit HeadlessProbe(HeadlessWindow& window) : window_(window), shown_(window.shown()) {}

  void copyRevisions() override { window_.copyRevisions(); }
  bool exists(ControlId id) override { return shown_.control(id).exists; }

  // A status bar has no single text here: its panels are joined with CR LF between them, so panels
  // "a" and "b" give "a\r\nb", and a bar without panels gives an empty string.
  std::string shownText(ControlId id) override {
    const ShownControl& c = shown_.control(id);
    if (c.kind != ControlKind::StatusBar) return c.text;
    std::string joined;
    for (std::size_t i = 0; i < c.panels.size(); ++i) joined += (i > 0 ? "\r\n" : "") + c.panels[i];
    return joined;
  }
  std::vector<std::string> shownItems(ControlId id) override { return shown_.control(id).items; }
  // Only combo boxes and radio groups answer with their index; for other kinds -1 stands for no
  // choice.
  int shownIndex(ControlId id) override {
    const ShownControl& c = shown_.control(id);
    return c.kind == ControlKind::ComboBox || c.kind == ControlKind::RadioGroup ? c.index : -1;
  }
  ControlId shownSheet(ControlId pages) override { return shown_.control(pages).sheetOnShow; }
  // As a toolkit says it: off when the control or a box it lies in is disabled.
  bool shownEnabled(ControlId id) override { return shown_.takesInput(id); }
  // A tab sheet answers with whether its tab shows, not with its own visible flag.
  bool shownVisible(ControlId id) override {
    const ShownControl& c = shown_.control(id);
    return c.kind == ControlKind::TabSheet ? c.tabShows : c.visible;
  }
  bool shownChecked(ControlId id) override { return shown_.control(id).checked; }
  int shownPosition(ControlId id) override { return shown_.control(id).position; }
  std::string shownHint(ControlId id) override { return shown_.control(id).hint; }
  Geometry shownPlace(ControlId id) override { return shown_.control(id).place; }
  std::vector<Geometry> shownParts(ControlId id) override { return shown_.control(id).parts; }
  bool hasFocus(ControlId id) override { return shown_.hasFocus(id); }
  TextExtent measure(ControlId id, const std::string& text, int wrapWidth) override {
    return measureText(text, shown_.fontOf(id), wrapWidth);
  }
  // The `headless::` qualifier is needed: inside the class the plain name finds this member, which
  // takes a ControlId and not a font.
  int lineHeight(ControlId id) override { return headless::lineHeight(shown_.fontOf(id)); }

  void click(ControlId id) override { window_.input().click(id); }
  void press(ControlId id) override { window_.input().press(id); }
  void release(ControlId id) override { window_.input().releaseBeside(id); }
  void choose(ControlId id, int index) override { window_.input().choose(id, index); }
  // Keys go in one by one, in string order, each as a separate input; an empty string types
  // nothing.
  void typeKeys(ControlId id, const std::string& keys) override {
    for (char key : keys) window_.input().typeKey(id, key);
  }
  void commitText(ControlId id) override { window_.input().enterIn(id); }
  void scrollTo(ControlId id, int position) override { window_.input().scrollTo(id, position); }

  void keyDown(Key key) override { window_.input().keyDown(keyOf(key)); }
  void keyUp(Key key) override { window_.input().keyUp(keyOf(key)); }
  // Aims at the middle in window coordinates, with integer division: left 10 and width 25 give x =
  // 22.
  void clickAt(ControlId id) override {
    const Geometry at = shown_.windowPlace(id);
    window_.input().clickAt(at.left + at.width / 2, at.top + at.height / 2);
  }

  void slideOff(ControlId id) override { window_.input().slideOff(id); }
  // Losing the capture, deactivation, minimising and opening a dialog all end in the same call, so
  // this probe draws no difference between them.
  void captureElsewhere() override { window_.input().holdTakenAway(); }
  void deactivate() override { window_.input().holdTakenAway(); }
  void minimise() override { window_.input().holdTakenAway(); }
  void openDialog() override { window_.input().holdTakenAway(); }
  void restore() override { window_.copyRevisions(); }
  void runFor(int ms) override { window_.runFor(ms); }

  // Sends the key down and then up as one combined key. Any chord other than the two Tab ones goes
  // out as AltF4, so a new Chord value needs its own branch.
  void pressChord(Chord chord) override {
    const headless::Key key = chord == Chord::CtrlTab       ? headless::Key::CtrlTab
                              : chord == Chord::CtrlBackTab ? headless::Key::CtrlBackTab
                                                            : headless::Key::AltF4;
    window_.input().keyDown(key);
    window_.input().keyUp(key);
  }
  // A click where the arrow or the trough lies, towards the end asked for.
  void scrollStep(ControlId bar, bool page, bool forwards) override {
    const ShownWindow::ScrollBarParts parts = shown_.scrollBarParts(bar);
    // `page` picks trough or arrow and `forwards` picks the end. The reference points into the
    // local `parts`, which lives until the click is done.
    const Geometry& at = page ? (forwards ? parts.forwardTrough : parts.backTrough)
                              : (forwards ? parts.forwardArrow : parts.backArrow);
    window_.input().clickOn(bar, at.left + at.width / 2, at.top + at.height / 2);
  }
  Geometry clientArea() override { return shown_.windowPlace(shown_.form()); }
  ShownFont shownFont(ControlId id) override {
    const FontSpec font = shown_.fontOf(id);
    return {fontFamily(font), font.pixels, font.bold, shownTextColor(shown_, id)};
  }
  // The rows the list shows when dropped open by a click on it, closed again.
  int dropDownItems(ControlId list) override {
    const Geometry at = shown_.windowPlace(list);
    // The click lands six pixels in from the right edge: a list at left 100 with width 80 is hit
    // at x = 174.
    window_.input().clickOn(list, at.left + at.width - 6, at.top + at.height / 2);
    // Taken as a copy before Escape closes the list, so the checks below still see it as it was
    // when open.
    const OperatorInput::DroppedList open = window_.input().droppedList();
    window_.input().keyDown(headless::Key::Escape);
    EXPECT_TRUE(open.shown);
    EXPECT_FALSE(window_.input().droppedList().shown);
    // The rows on show are the smaller of the room and the item count, but the room is what is
    // returned: 3 items with room for 8 give 3 rows and the result 8.
    EXPECT_EQ(open.rows,
              std::min<int>(open.room, static_cast<int>(shown_.control(list).items.size())));
    return open.room;
  }
  std::uint32_t shownPixel(ControlId image, int x, int y) override {
    const RgbImage painted = paintPicture(window_.pictureOf(image));
    // A point outside the picture gives a value with the top byte set, which no painted pixel can
    // equal, since those leave that byte zero.
    if (x < 0 || y < 0 || x >= painted.width || y >= painted.height) return 0xFF000000u;
    // Pixels lie row by row, three bytes each: in a picture 10 wide, (2, 1) starts at byte (1 * 10
    // + 2) * 3 = 36. The cast makes the product in size_t rather than int.
    const std::uint8_t* p = &painted.pixels[(static_cast<std::size_t>(y) * painted.width + x) * 3];
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  }
  bool windowClosed() override { return window_.closed(); }

 private:
  static headless::Key keyOf(Key key) {
    switch (key) {
      case Key::Tab:
        return headless::Key::Tab;
      case Key::BackTab:
        return headless::Key::BackTab;
      case Key::Space:
        return headless::Key::Space;
      case Key::Enter:
        return headless::Key::Enter;
    }
    // Reached only by a value outside the four cases; with no default label, a compiler can warn
    // when Key gains an enumerator.
    return headless::Key::Other;
  }

  HeadlessWindow& window_;
  ShownWindow& shown_;
};

// The window on a simulated QM11 with a settings file of its own, on the virtual clock;
// `started` also starts it as the program does (the start panel's wall, the tick schedule).
template <typename Case>
class HeadlessFixture : public ::testing::TestWithParam<Case> {
 protected:
  // A failed ASSERT returns from this helper with `window_` still null. Called from SetUp, it also
  // makes GoogleTest skip the test body, so no case meets a null window.
  void open(bool started) {
    // The name takes the real steady clock's tick count, not the virtual clock, to keep one test's
    // files apart from another's.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("kinexa-headless-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (dir_ / "vtkx.ini").string();
    options.portsFile = (dir_ / "ports").string();
    // Set before openSession, so that the session has the virtual clock from the moment it opens.
    session_.clock = &clock_;
    const Status opened = frontend::openSession(options, session_);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window_ = std::make_unique<HeadlessWindow>(*session_.k);
    if (started) window_->start({});
  }
  // Closes the window before removing the directory that holds its settings file. The null check
  // covers an open that failed.
  void TearDown() override {
    if (window_) window_->close();
    std::filesystem::remove_all(dir_);
  }

  // Members are destroyed in reverse order: the window goes before the session it refers to, and
  // the session before the clock it points to. Keep this order.
  VirtualClock clock_;
  std::filesystem::path dir_;
  frontend::Session session_;
  std::unique_ptr<HeadlessWindow> window_;
};

class HeadlessContract : public HeadlessFixture<contract::ContractCase> {
 protected:
  // These cases work on the model and the probe alone, so the window is built but not started.
  void SetUp() override { open(false); }
};

TEST_P(HeadlessContract, Holds) {
  HeadlessProbe probe(*window_);
  GetParam().run(*session_.window, probe);
}

// GoogleTest builds the test names from the case names, which must therefore be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HeadlessContract, ::testing::ValuesIn(contract::contractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class HeadlessSessionContract : public HeadlessFixture<contract::SessionCase> {
 protected:
  void SetUp() override { open(true); }
};

// Unlike the cases above, these get the session's `k` and its drive instead of the window model,
// and run on a started window.
TEST_P(HeadlessSessionContract, Holds) {
  HeadlessProbe probe(*window_);
  GetParam().run(*session_.k, *session_.drive, probe);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadlessSessionContract,
                         ::testing::ValuesIn(contract::sessionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kinexa::headless
