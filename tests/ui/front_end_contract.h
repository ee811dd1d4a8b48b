// The contract test every front end passes: one table of cases over the window model, run
// through a small probe that each front end implements (Qt offscreen, Win32 under wine). A case
// changes the model or acts on a real control as the operator would, and checks what the real
// controls show and what reached the model, by the rules of ui/window_model.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_design.h"
#include "sim/simulated_drive.h"
#include "state/control_ids.h"
#include "state/kinexa.h"
#include "ui/dialogs.h"
#include "ui/window_layout.h"
#include "ui/window_model.h"
#include "ui/window_rules.h"

namespace kinexa {

inline void PrintTo(const Geometry& g, std::ostream* out) {
  *out << "(" << g.left << ", " << g.top << ", " << g.width << " x " << g.height << ")";
}

}  // namespace kinexa

namespace kinexa::contract {

// What a test needs of a front end: what its real controls show, and the operator's actions
// on them. Texts are Windows-1252 with CR LF between lines, as in the model.
class FrontEndProbe {
 public:
  virtual ~FrontEndProbe() = default;
  // What the front end does after every event and tick: copies the changed controls.
  virtual void copyRevisions() = 0;

  virtual bool exists(ControlId id) = 0;
  // A control's text; a status bar's panel texts joined by CR LF.
  virtual std::string shownText(ControlId id) = 0;
  virtual std::vector<std::string> shownItems(ControlId id) = 0;
  virtual int shownIndex(ControlId id) = 0;  // lists and radio groups; -1 for none
  // The tab sheet a page control shows.
  virtual ControlId shownSheet(ControlId pages) = 0;
  virtual bool shownEnabled(ControlId id) = 0;
  virtual bool shownVisible(ControlId id) = 0;  // tab sheets: whether the tab shows
  virtual bool shownChecked(ControlId id) = 0;
  virtual int shownPosition(ControlId id) = 0;
  virtual std::string shownHint(ControlId id) = 0;
  virtual Geometry shownPlace(ControlId id) = 0;  // in its parent
  // The parts a control is laid out of: a status bar's panels, a radio group's buttons.
  virtual std::vector<Geometry> shownParts(ControlId id) = 0;
  virtual bool hasFocus(ControlId id) = 0;
  // The control's font: the room a text takes in it, and the height of one line.
  virtual TextExtent measure(ControlId id, const std::string& text, int wrapWidth) = 0;
  virtual int lineHeight(ControlId id) = 0;

  // The operator's actions on the real controls.
  virtual void click(ControlId id) = 0;
  virtual void press(ControlId id) = 0;
  virtual void release(ControlId id) = 0;
  // A list item, a radio button, or a page control's tab by its page index.
  virtual void choose(ControlId id, int index) = 0;
  virtual void typeKeys(ControlId id, const std::string& keys) = 0;  // one key at a time
  virtual void commitText(ControlId id) = 0;                         // Enter
  virtual void scrollTo(ControlId id, int position) = 0;

  // The keyboard: a key pressed or let go goes where the toolkit sends keys, to the control
  // with the input focus, through the window's own handling of dialog keys.
  enum class Key { Tab, BackTab, Space, Enter };
  virtual void keyDown(Key key) = 0;
  virtual void keyUp(Key key) = 0;
  void tap(Key key) {
    keyDown(key);
    keyUp(key);
  }

  // The probe methods below came with the window rules (ui/window_rules.h). Each reports a
  // failure until a front end's probe overrides it, so that a probe without them still builds.

  // A key with its modifiers pressed and let go, as the keyboard sends it to the control with
  // the focus. (A type of its own, so that the probes' tables of Key stay whole.)
  enum class Chord { CtrlTab, CtrlBackTab, AltF4 };
  virtual void pressChord(Chord chord) {
    (void)chord;
    ADD_FAILURE() << "pressChord: not implemented by this front end";
  }
  // The operator clicks a scroll bar's arrow (page false) or its trough (page true), towards
  // its maximum (forwards) or its minimum.
  virtual void scrollStep(ControlId bar, bool page, bool forwards) {
    (void)bar, (void)page, (void)forwards;
    ADD_FAILURE() << "scrollStep: not implemented by this front end";
  }
  // The window's client area as shown, at 100 %: its width and height (left and top 0).
  virtual Geometry clientArea() {
    ADD_FAILURE() << "clientArea: not implemented by this front end";
    return {};
  }
  // The font a control's text is shown in, and its colour (0xRRGGBB).
  struct ShownFont {
    std::string family;
    int pixels = 0;
    bool bold = false;
    std::uint32_t color = 0;
  };
  virtual ShownFont shownFont(ControlId id) {
    (void)id;
    ADD_FAILURE() << "shownFont: not implemented by this front end";
    return {};
  }
  // How many items a choice list shows at most when dropped open.
  virtual int dropDownItems(ControlId list) {
    (void)list;
    ADD_FAILURE() << "dropDownItems: not implemented by this front end";
    return 0;
  }
  // The colour (0xRRGGBB) of one pixel of an Image control as the front end paints it, in the
  // control's pixels.
  virtual std::uint32_t shownPixel(ControlId image, int x, int y) {
    (void)image, (void)x, (void)y;
    ADD_FAILURE() << "shownPixel: not implemented by this front end";
    return 0;
  }
  // Whether the window has closed (and ran the core's close).
  virtual bool windowClosed() {
    ADD_FAILURE() << "windowClosed: not implemented by this front end";
    return false;
  }
  // The mouse clicked at the middle of a control's place: whatever lies topmost there takes it.
  virtual void clickAt(ControlId id) = 0;

  // What takes a held button's hold away without its release (see press(): the mouse holds).
  virtual void slideOff(ControlId id) = 0;  // the pointer moves off it, the mouse button down
  virtual void captureElsewhere() = 0;      // something else takes the mouse (a popup opens)
  virtual void deactivate() = 0;            // another window of the desktop becomes active
  virtual void minimise() = 0;
  virtual void openDialog() = 0;  // a modal dialog of the front end opens (and is answered)
  virtual void restore() = 0;     // the window shown and active again after any of these
  // Lets the window run (its timer, its events) for `ms` milliseconds.
  virtual void runFor(int ms) = 0;
};

// Every handler of a control counts its calls.
struct HandlerCounts {
  int click = 0, change = 0, mouseDown = 0, mouseUp = 0;
  void bind(WindowModel& model, ControlId id) {
    model.bind(id, ControlEvent::Click, [this] { ++click; });
    model.bind(id, ControlEvent::Change, [this] { ++change; });
    model.bind(id, ControlEvent::MouseDown, [this] { ++mouseDown; });
    model.bind(id, ControlEvent::MouseUp, [this] { ++mouseUp; });
  }
  bool operator==(const HandlerCounts& o) const {
    return click == o.click && change == o.change && mouseDown == o.mouseDown &&
           mouseUp == o.mouseUp;
  }
};

inline std::ostream& operator<<(std::ostream& out, const HandlerCounts& c) {
  return out << "click " << c.click << ", change " << c.change << ", down " << c.mouseDown
             << ", up " << c.mouseUp;
}

struct ContractCase {
  const char* name;
  std::function<void(WindowModel&, FrontEndProbe&)> run;
};

inline void PrintTo(const ContractCase& c, std::ostream* out) {
  *out << c.name;
}

namespace detail {

using C = ControlId;

// Where a label must stand, by the core's rule and the front end's font.
inline Geometry expectedLabelPlace(WindowModel& m, FrontEndProbe& p, ControlId id) {
  const ControlState& s = m.state(id);
  const bool wraps = labelWraps(s.caption);
  return labelPlace(s.geometry, m.spec(id).look.alignRight, wraps,
                    p.measure(id, s.caption, s.geometry.width));
}

inline void everyControlShowsItsDesign(WindowModel& m, FrontEndProbe& p) {
  for (const ControlSpec& spec : windowDesign()) {
    SCOPED_TRACE(spec.name);
    if (spec.kind == ControlKind::Timer) {
      EXPECT_FALSE(p.exists(spec.id));
      continue;
    }
    ASSERT_TRUE(p.exists(spec.id));
    const ControlState& s = m.state(spec.id);
    if (spec.kind == ControlKind::StatusBar || spec.kind == ControlKind::Panel) continue;
    if (spec.kind != ControlKind::Form) {
      EXPECT_EQ(p.shownText(spec.id), s.caption);
    }
    EXPECT_EQ(p.shownItems(spec.id), s.items);
    if (spec.kind == ControlKind::ComboBox || spec.kind == ControlKind::RadioGroup) {
      EXPECT_EQ(p.shownIndex(spec.id), s.itemIndex);
    }
    if (spec.kind == ControlKind::Form || spec.kind == ControlKind::TabSheet) continue;
    EXPECT_EQ(p.shownPlace(spec.id),
              spec.kind == ControlKind::Label ? expectedLabelPlace(m, p, spec.id) : s.geometry);
  }
}

inline void programChangesShowAndComeBackAsNoAction(WindowModel& m, FrontEndProbe& p) {
  struct Case {
    const char* what;
    ControlId id;
    std::function<void(WindowModel&)> change;
    std::function<bool(FrontEndProbe&)> shown;
    int handlerCalls;  // by the model's own event rules
  };
  const Case cases[] = {
      {"label caption", C::Label4,
       [](WindowModel& w) {
         w.setCaption(C::Label4,
                      "Gr\xF6\xDF"
                      "e");
       },
       [](FrontEndProbe& f) {
         return f.shownText(C::Label4) ==
                "Gr\xF6\xDF"
                "e";
       },
       0},
      {"button disabled", C::Button3, [](WindowModel& w) { w.setEnabled(C::Button3, false); },
       [](FrontEndProbe& f) { return !f.shownEnabled(C::Button3); }, 0},
      {"button hidden", C::Button3, [](WindowModel& w) { w.setVisible(C::Button3, false); },
       [](FrontEndProbe& f) { return !f.shownVisible(C::Button3); }, 0},
      {"choice index", C::ComboBox2, [](WindowModel& w) { w.setItemIndex(C::ComboBox2, 2); },
       [](FrontEndProbe& f) { return f.shownIndex(C::ComboBox2) == 2; }, 0},
      {"page index", C::PageControl1, [](WindowModel& w) { w.setItemIndex(C::PageControl1, 3); },
       [](FrontEndProbe& f) { return f.shownSheet(C::PageControl1) == C::TabSheet5; }, 0},
      {"radio index fires its click once", C::RadioGroup1,
       [](WindowModel& w) { w.setItemIndex(C::RadioGroup1, 1); },
       [](FrontEndProbe& f) { return f.shownIndex(C::RadioGroup1) == 1; }, 1},
      {"check box fires its click once", C::CheckBox1,
       [](WindowModel& w) { w.setChecked(C::CheckBox1, true); },
       [](FrontEndProbe& f) { return f.shownChecked(C::CheckBox1); }, 1},
      {"scroll bar position fires its change once", C::ScrollBar1,
       [](WindowModel& w) { w.setPosition(C::ScrollBar1, 30); },
       [](FrontEndProbe& f) { return f.shownPosition(C::ScrollBar1) == 30; }, 1},
      {"multi-line memo text", C::Memo91,
       [](WindowModel& w) { w.setCaption(C::Memo91, "E1\r\nE2"); },
       [](FrontEndProbe& f) { return f.shownText(C::Memo91) == "E1\r\nE2"; }, 0},
      {"hint", C::Memo52, [](WindowModel& w) { w.setHint(C::Memo52, "1\xB0"); },
       [](FrontEndProbe& f) { return f.shownHint(C::Memo52) == "1\xB0"; }, 0},
      {"status panel text", C::StatusBar1,
       [](WindowModel& w) { w.setPanelText(C::StatusBar1, 1, "COM 1 \xFC"); },
       [](FrontEndProbe& f) { return f.shownText(C::StatusBar1) == "\r\nCOM 1 \xFC"; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandlerCounts counts;
    counts.bind(m, c.id);
    HandlerCounts pages;
    pages.bind(m, C::PageControl1);
    c.change(m);
    p.copyRevisions();
    EXPECT_TRUE(c.shown(p));
    EXPECT_EQ(counts.click + counts.change + counts.mouseDown + counts.mouseUp, c.handlerCalls);
    EXPECT_EQ(pages, HandlerCounts{});
  }
}

inline void operatorActionsReachTheHandlers(WindowModel& m, FrontEndProbe& p) {
  struct Case {
    const char* what;
    ControlId id;
    std::function<void(FrontEndProbe&)> act;
    HandlerCounts expected;
    std::function<bool(const WindowModel&)> modelState;
  };
  auto always = [](const WindowModel&) { return true; };
  const Case cases[] = {
      {"button click",
       C::Button3,
       [](FrontEndProbe& f) { f.click(C::Button3); },
       {1, 0, 1, 1},
       always},
      {"button held and let go",
       C::Button7,
       [](FrontEndProbe& f) {
         f.press(C::Button7);
         f.release(C::Button7);
       },
       {0, 0, 1, 1},
       always},
      {"check box",
       C::CheckBox1,
       [](FrontEndProbe& f) { f.click(C::CheckBox1); },
       {1, 0, 0, 0},
       [](const WindowModel& w) { return w.state(C::CheckBox1).checked; }},
      {"radio item",
       C::RadioGroup1,
       [](FrontEndProbe& f) { f.choose(C::RadioGroup1, 1); },
       {1, 0, 0, 0},
       [](const WindowModel& w) { return w.state(C::RadioGroup1).itemIndex == 1; }},
      {"choice",
       C::ComboBox2,
       [](FrontEndProbe& f) { f.choose(C::ComboBox2, 4); },
       {0, 1, 0, 0},
       [](const WindowModel& w) { return w.state(C::ComboBox2).itemIndex == 4; }},
      {"page",
       C::PageControl1,
       [](FrontEndProbe& f) { f.choose(C::PageControl1, 2); },
       {0, 1, 0, 0},
       [](const WindowModel& w) { return w.state(C::PageControl1).itemIndex == 2; }},
      {"scroll bar",
       C::ScrollBar1,
       [](FrontEndProbe& f) { f.scrollTo(C::ScrollBar1, 40); },
       {0, 1, 0, 0},
       [](const WindowModel& w) { return w.state(C::ScrollBar1).position == 40; }},
      // An entry field's text counts at every key; umlauts arrive as Windows-1252.
      {"typed into an entry field",
       C::Memo52,
       [](FrontEndProbe& f) { f.typeKeys(C::Memo52, "1\xC4"); },
       {0, 2, 0, 0},
       [](const WindowModel& w) {
         const std::string& text = w.state(C::Memo52).caption;
         return text.size() >= 2 && text.substr(text.size() - 2) == "1\xC4";
       }},
      // A list that takes typed text counts it once, when the operator commits it.
      {"typed into the port list",
       C::ComboBox2,
       [](FrontEndProbe& f) {
         f.typeKeys(C::ComboBox2, "7");
         f.commitText(C::ComboBox2);
       },
       {0, 1, 0, 0},
       [](const WindowModel& w) { return w.state(C::ComboBox2).caption.ends_with("7"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandlerCounts counts;
    counts.bind(m, c.id);
    c.act(p);
    EXPECT_EQ(counts, c.expected);
    EXPECT_TRUE(c.modelState(m));
  }
}

// The page index counts the tabs shown: with the second tab hidden, index 1 is the third
// sheet, both ways.
inline void thePageIndexCountsTheShownTabs(WindowModel& m, FrontEndProbe& p) {
  m.setTabVisible(C::TabSheet2, false);
  m.setItemIndex(C::PageControl1, 1);
  p.copyRevisions();
  EXPECT_FALSE(p.shownVisible(C::TabSheet2));
  EXPECT_EQ(p.shownSheet(C::PageControl1), C::TabSheet3);
  p.choose(C::PageControl1, 2);
  EXPECT_EQ(m.state(C::PageControl1).itemIndex, 2);
  EXPECT_EQ(p.shownSheet(C::PageControl1), C::TabSheet5);
  // Showing the tab again keeps the page on show and renumbers it.
  m.setTabVisible(C::TabSheet2, true);
  p.copyRevisions();
  EXPECT_EQ(m.state(C::PageControl1).itemIndex, 3);
  EXPECT_EQ(p.shownSheet(C::PageControl1), C::TabSheet5);
}

inline void partsStandWhereTheCorePutsThem(WindowModel& m, FrontEndProbe& p) {
  const Geometry bar = p.shownPlace(C::StatusBar1);
  std::vector<Geometry> panels;
  for (const PanelPlace& place : statusPanelPlaces(m.spec(C::StatusBar1), bar.width))
    panels.push_back({place.left, 0, place.width, bar.height});
  EXPECT_EQ(p.shownParts(C::StatusBar1), panels);
  for (ControlId group : {C::RadioGroup1, C::RadioGroup2}) {
    const Geometry place = p.shownPlace(group);
    EXPECT_EQ(p.shownParts(group), radioButtonPlaces(place.width, place.height,
                                                     static_cast<int>(m.state(group).items.size()),
                                                     p.lineHeight(group)));
  }
}

// Labels grow to their text: a single line in width (a right-aligned one keeps it), a text
// of several lines in height at its width; they never shrink below their design size.
inline void labelsGrowToTheirText(WindowModel& m, FrontEndProbe& p) {
  const struct {
    ControlId id;
    const char* text;
  } cases[] = {
      {C::Label4, "A label whose text is far longer than its design width"},
      {C::Label4, "x"},
      {C::Label4, "First line\nsecond line\nthird line, long enough to wrap at the width"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m.setCaption(c.id, c.text);
    p.copyRevisions();
    const Geometry shown = p.shownPlace(c.id);
    EXPECT_EQ(shown, expectedLabelPlace(m, p, c.id));
    EXPECT_GE(shown.width, m.state(c.id).geometry.width);
    EXPECT_GE(shown.height, m.state(c.id).geometry.height);
  }
}

// A key handler sees each key before the field does and may swallow it.
inline void keysReachTheKeyHandlerFirst(WindowModel& m, FrontEndProbe& p) {
  std::string seen;
  m.bindKey(C::Memo52, [&seen](char& key) {
    seen += key;
    if (key == 'x') key = 0;
  });
  const std::string before = m.state(C::Memo52).caption;
  p.typeKeys(C::Memo52, "x5");
  EXPECT_EQ(seen, "x5");
  EXPECT_EQ(m.state(C::Memo52).caption, before + "5");
}

inline void focusRequestsAreCarriedOut(WindowModel& m, FrontEndProbe& p) {
  m.setFocus(C::Memo52);
  p.copyRevisions();
  EXPECT_TRUE(p.hasFocus(C::Memo52));
  m.setFocus(C::ComboBox2);
  p.copyRevisions();
  EXPECT_TRUE(p.hasFocus(C::ComboBox2));
  EXPECT_FALSE(p.hasFocus(C::Memo52));
}

// Tab goes forwards through the controls that take input, in design order, past read-only
// fields, labels and boxes; Shift+Tab goes back the same way.
inline void tabGoesForwardsPastReadOnlyFields(WindowModel& m, FrontEndProbe& p) {
  const std::vector<ControlId> order = tabOrder(m);
  ASSERT_FALSE(order.empty());
  // The first page's live values are read-only: Tab passes them by.
  for (ControlId readOnly : {C::Memo1, C::Memo2, C::Memo47})
    EXPECT_EQ(std::find(order.begin(), order.end(), readOnly), order.end());
  m.setFocus(C::Memo52);
  p.copyRevisions();
  ASSERT_TRUE(p.hasFocus(C::Memo52));
  ControlId at = C::Memo52;
  for (int i = 0; i < 12; ++i) {
    const ControlId next = nextTabStop(m, at, false);
    p.tap(FrontEndProbe::Key::Tab);
    EXPECT_TRUE(p.hasFocus(next)) << "Tab " << i << " from " << m.spec(at).name << " to "
                                  << m.spec(next).name;
    at = next;
  }
  for (int i = 0; i < 12; ++i) {
    const ControlId previous = nextTabStop(m, at, true);
    p.tap(FrontEndProbe::Key::BackTab);
    EXPECT_TRUE(p.hasFocus(previous))
        << "Shift+Tab " << i << " from " << m.spec(at).name << " to " << m.spec(previous).name;
    at = previous;
  }
  EXPECT_TRUE(p.hasFocus(C::Memo52));
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the pages whose tabs show, round at the ends, as the
// operator's choice of a tab (the page control's change handler, once a step).
inline void ctrlTabStepsThroughTheShownPages(WindowModel& m, FrontEndProbe& p) {
  m.setTabVisible(C::TabSheet3, false);
  m.setFocus(C::Button3);
  p.copyRevisions();
  const struct {
    FrontEndProbe::Chord key;
    ControlId sheet;
  } steps[] = {
      {FrontEndProbe::Chord::CtrlTab, C::TabSheet2},
      {FrontEndProbe::Chord::CtrlTab, C::TabSheet5},  // the hidden third tab passed by
      {FrontEndProbe::Chord::CtrlBackTab, C::TabSheet2},
      {FrontEndProbe::Chord::CtrlBackTab, C::TabSheet1},
      {FrontEndProbe::Chord::CtrlBackTab, C::TabSheet6},  // round to the last
      {FrontEndProbe::Chord::CtrlTab, C::TabSheet1},
  };
  HandlerCounts pages;
  pages.bind(m, C::PageControl1);
  int step = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(step++);
    EXPECT_EQ(pageAfter(m, C::PageControl1, s.key == FrontEndProbe::Chord::CtrlBackTab), s.sheet);
    p.pressChord(s.key);
    ControlId onShow{};
    ASSERT_TRUE(m.sheetOnShow(C::PageControl1, onShow));
    EXPECT_EQ(onShow, s.sheet);
    EXPECT_EQ(p.shownSheet(C::PageControl1), s.sheet);
    EXPECT_EQ(pages.change, step);
  }
}

// The diagram's scroll bar steps as the core says, by its arrows and by its trough.
inline void theScrollBarStepsAsTheCoreSays(WindowModel& m, FrontEndProbe& p) {
  m.setRange(C::ScrollBar1, 0, 14);
  m.setPosition(C::ScrollBar1, 5);
  p.copyRevisions();
  const ScrollSteps steps = scrollSteps(m, C::ScrollBar1);
  const struct {
    bool page, forwards;
    int position;
  } clicks[] = {
      {false, true, 5 + steps.small},
      {true, true, 5 + steps.small + steps.page},
      {false, false, 5 + steps.page},
      {true, false, 5},
  };
  HandlerCounts counts;
  counts.bind(m, C::ScrollBar1);
  int change = 0;
  for (const auto& c : clicks) {
    SCOPED_TRACE(std::string(c.page ? "trough" : "arrow") + (c.forwards ? " forwards" : " back"));
    p.scrollStep(C::ScrollBar1, c.page, c.forwards);
    EXPECT_EQ(m.state(C::ScrollBar1).position, c.position);
    EXPECT_EQ(p.shownPosition(C::ScrollBar1), c.position);
    EXPECT_EQ(counts.change, ++change);
  }
}

// Enter on a list's text as it stands is no typed text: the port list hears nothing.
inline void typedTextCountsOnlyWhenItDiffers(WindowModel& m, FrontEndProbe& p) {
  ASSERT_FALSE(typedTextCounts(m, C::ComboBox2, m.state(C::ComboBox2).caption));
  HandlerCounts counts;
  counts.bind(m, C::ComboBox2);
  p.commitText(C::ComboBox2);
  EXPECT_EQ(counts, HandlerCounts{});
  EXPECT_EQ(p.shownText(C::ComboBox2), m.state(C::ComboBox2).caption);
}

// The window's size, font and colours, the dropped list's room, and pictures painted on white
// with each line's end pixel drawn.
inline void theWindowLooksAsTheCoreSays(WindowModel& m, FrontEndProbe& p) {
  const WindowLook& look = windowLook();
  const Geometry client = p.clientArea();
  EXPECT_EQ(client.width, look.width);
  EXPECT_EQ(client.height, look.height);
  for (ControlId id : {C::Label4, C::Button3, C::Label52}) {
    SCOPED_TRACE(m.spec(id).name);
    const FrontEndProbe::ShownFont font = p.shownFont(id);
    EXPECT_NE(std::find(look.fontFamilies.begin(), look.fontFamilies.end(), font.family),
              look.fontFamilies.end())
        << font.family;
    EXPECT_EQ(font.pixels, look.fontPixels);
    EXPECT_EQ(font.bold, look.bold);
    EXPECT_EQ(font.color, look.textColor);
  }
  EXPECT_EQ(p.dropDownItems(C::ComboBox2), look.dropDownItems);

  const Geometry place = m.state(C::Image1).geometry;
  Picture& picture = m.drawPicture(C::Image1);
  clearPicture(picture, place.width, place.height);
  setPen(picture, 0x000000, 1);
  moveTo(picture, 10, 20);
  lineTo(picture, 30, 20);
  p.copyRevisions();
  EXPECT_EQ(p.shownPixel(C::Image1, 5, 5), look.pictureBackground);
  EXPECT_EQ(p.shownPixel(C::Image1, 20, 20), 0x000000u);
  EXPECT_EQ(p.shownPixel(C::Image1, 30, 20), kLineEndPixelDrawn ? 0x000000u : 0xFFFFFFu);
  EXPECT_EQ(p.shownPixel(C::Image1, 31, 20), look.pictureBackground);
}

}  // namespace detail

// The cases, each to run on a fresh window of the design (the start panel dismissed is not
// needed: the cases address controls directly).
inline std::vector<ContractCase> contractCases() {
  return {
      {"EveryControlShowsItsDesign", detail::everyControlShowsItsDesign},
      {"ProgramChangesShowAndComeBackAsNoOperatorAction",
       detail::programChangesShowAndComeBackAsNoAction},
      {"OperatorActionsReachTheHandlers", detail::operatorActionsReachTheHandlers},
      {"ThePageIndexCountsTheShownTabs", detail::thePageIndexCountsTheShownTabs},
      {"StatusPanelsAndRadioButtonsStandWhereTheCorePutsThem",
       detail::partsStandWhereTheCorePutsThem},
      {"LabelsGrowToTheirText", detail::labelsGrowToTheirText},
      {"KeysReachTheKeyHandlerFirst", detail::keysReachTheKeyHandlerFirst},
      {"FocusRequestsAreCarriedOut", detail::focusRequestsAreCarriedOut},
      {"TabGoesForwardsPastReadOnlyFields", detail::tabGoesForwardsPastReadOnlyFields},
      {"CtrlTabStepsThroughTheShownPages", detail::ctrlTabStepsThroughTheShownPages},
      {"TheScrollBarStepsAsTheCoreSays", detail::theScrollBarStepsAsTheCoreSays},
      {"TypedTextCountsOnlyWhenItDiffers", detail::typedTextCountsOnlyWhenItDiffers},
      {"TheWindowLooksAsTheCoreSays", detail::theWindowLooksAsTheCoreSays},
  };
}

// The cases on a whole window as the front end makes it (the core's window creation, the
// start panel over it) against a simulated drive on "COM 1", which hears what the window
// sends.
struct SessionCase {
  const char* name;
  std::function<void(Kinexa&, sim::SimulatedDrive&, FrontEndProbe&)> run;
};

inline void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << c.name;
}

namespace detail {

// Counts the printouts asked for; answers every dialog with Cancel.
struct CountingDialogs final : Dialogs {
  int printerSetups = 0;
  bool printerSetup() override {
    ++printerSetups;
    return false;
  }
  void printWindow() override { ++printerSetups; }
  std::string saveFileName(const FileDialogSpec&) override { return {}; }
  std::string openFileName(const FileDialogSpec&) override { return {}; }
  bool confirmWarning(const std::string&) override { return false; }
};

// Runs the window until the drive is polled, and a little longer, so that the poll's first
// showing of the drive's modes is over.
inline void untilPolled(Kinexa& k, FrontEndProbe& p) {
  for (int waited = 0; waited < 20000 && k.link.linkPhase != LinkPhase::Poll; waited += 50)
    p.runFor(50);
  ASSERT_EQ(k.link.linkPhase, LinkPhase::Poll);
  p.runFor(600);
}

// The commands the drive heard besides the poll's reads of a QM11 at rest.
inline std::vector<std::string> heardBesidesThePoll(const sim::SimulatedDrive& drive) {
  static const std::vector<std::string> reads = {"z", "r", "q", "v", "b04", "b02"};
  std::vector<std::string> others;
  for (const sim::CommandRecord& record : drive.commandLog())
    if (std::find(reads.begin(), reads.end(), record.text) == reads.end())
      others.push_back(record.text);
  return others;
}

inline int jogBytesHeard(const sim::SimulatedDrive& drive) {
  int count = 0;
  for (const sim::CommandRecord& record : drive.commandLog())
    count += record.text == "," || record.text == "." ? 1 : 0;
  return count;
}

// Every control on the first page and every print button, which the start panel covers.
inline std::vector<ControlId> controlsBehindTheStartPanel(const WindowModel& m) {
  std::vector<ControlId> behind;
  for (const ControlSpec& spec : windowDesign()) {
    const bool operable = spec.kind == ControlKind::Button || spec.kind == ControlKind::BitBtn ||
                          spec.kind == ControlKind::CheckBox ||
                          spec.kind == ControlKind::RadioGroup;
    if (operable && (m.inside(spec.id, C::TabSheet1) || spec.kind == ControlKind::BitBtn))
      behind.push_back(spec.id);
  }
  return behind;
}

// While the start panel shows, the keyboard stays on its "OK": Tab and Shift+Tab reach nothing
// else, clicks on the controls behind it (where they stand, and on the controls themselves)
// and typing into them do nothing, so the drive hears nothing but the poll's reads and nothing
// is printed. Space on "OK" dismisses the panel, and shown again, so does Enter.
inline void theStartPanelIsAWall(Kinexa& k, sim::SimulatedDrive& drive, FrontEndProbe& p) {
  CountingDialogs dialogs;
  Dialogs* const before = k.dialogs;
  k.dialogs = &dialogs;
  WindowModel& m = k.window;
  untilPolled(k, p);
  ASSERT_TRUE(m.covered());
  EXPECT_TRUE(p.shownVisible(C::Panel1));
  EXPECT_TRUE(p.hasFocus(C::Button53));
  drive.clearLog();
  for (int i = 0; i < 80; ++i) {
    p.tap(i % 5 == 4 ? FrontEndProbe::Key::BackTab : FrontEndProbe::Key::Tab);
    EXPECT_TRUE(p.hasFocus(C::Button53)) << "after key " << i;
  }
  for (ControlId id : controlsBehindTheStartPanel(m)) {
    SCOPED_TRACE(m.spec(id).name);
    p.clickAt(id);
    if (m.spec(id).kind == ControlKind::RadioGroup) {
      if (m.state(id).items.size() > 1) p.choose(id, 1);
    } else {
      p.click(id);
      p.press(id);
      p.release(id);
    }
  }
  p.typeKeys(C::Memo52, "5");
  p.choose(C::PageControl1, 3);
  p.runFor(300);
  EXPECT_TRUE(m.covered());
  EXPECT_EQ(heardBesidesThePoll(drive), std::vector<std::string>{});
  EXPECT_EQ(dialogs.printerSetups, 0);
  EXPECT_EQ(m.state(C::PageControl1).itemIndex, 0);
  EXPECT_EQ(k.live.jogPlusHeld + k.live.jogMinusHeld, 0);

  // Space on "OK" lets the operator in; the drive still hears nothing.
  EXPECT_TRUE(p.hasFocus(C::Button53));
  p.tap(FrontEndProbe::Key::Space);
  EXPECT_FALSE(m.state(C::Panel1).visible);
  EXPECT_FALSE(p.shownVisible(C::Panel1));
  EXPECT_TRUE(p.shownEnabled(C::PageControl1));
  // Shown again, the panel takes the keyboard again, and Enter dismisses it.
  coverWithStartPanel(m);
  p.copyRevisions();
  EXPECT_TRUE(p.shownVisible(C::Panel1));
  EXPECT_TRUE(p.hasFocus(C::Button53));
  p.tap(FrontEndProbe::Key::Tab);
  p.tap(FrontEndProbe::Key::Enter);
  EXPECT_FALSE(m.state(C::Panel1).visible);
  EXPECT_FALSE(p.shownVisible(C::Panel1));
  p.runFor(300);
  EXPECT_EQ(heardBesidesThePoll(drive), std::vector<std::string>{});
  EXPECT_EQ(dialogs.printerSetups, 0);
  k.dialogs = before;
}

// The dismissed panel, the drive polled, "Tipp i" jogging the drive: held by the mouse.
inline void holdTheJogButton(Kinexa& k, sim::SimulatedDrive& drive, FrontEndProbe& p) {
  p.press(C::Button7);
  ASSERT_EQ(k.live.jogPlusHeld, 1);
  drive.clearLog();
  p.runFor(250);
  ASSERT_GT(jogBytesHeard(drive), 0);
}

// A jog runs while the mouse holds its button, and only then: Space on the focused button
// does not jog (its release could go unseen), and whatever takes the hold away ends the jog
// at once, as letting go does: the drive hears no jog byte after it.
inline void aJogEndsWheneverTheHoldIsLost(Kinexa& k, sim::SimulatedDrive& drive, FrontEndProbe& p) {
  WindowModel& m = k.window;
  untilPolled(k, p);
  p.click(C::Button53);
  ASSERT_FALSE(m.covered());
  ASSERT_TRUE(p.shownEnabled(C::Button7));

  {
    SCOPED_TRACE("Space held on the focused jog button");
    m.setFocus(C::Button7);
    p.copyRevisions();
    ASSERT_TRUE(p.hasFocus(C::Button7));
    drive.clearLog();
    p.keyDown(FrontEndProbe::Key::Space);
    p.runFor(300);
    EXPECT_EQ(k.live.jogPlusHeld, 0);
    EXPECT_EQ(jogBytesHeard(drive), 0);
    p.keyUp(FrontEndProbe::Key::Space);
  }

  struct Loss {
    const char* what;
    std::function<void(FrontEndProbe&)> lose;
  };
  const Loss losses[] = {
      {"let go", [](FrontEndProbe& f) { f.release(C::Button7); }},
      {"the focus leaves the button", [](FrontEndProbe& f) { f.tap(FrontEndProbe::Key::Tab); }},
      {"the pointer slides off the button", [](FrontEndProbe& f) { f.slideOff(C::Button7); }},
      {"the mouse captured elsewhere", [](FrontEndProbe& f) { f.captureElsewhere(); }},
      {"the window deactivated", [](FrontEndProbe& f) { f.deactivate(); }},
      {"the window minimised", [](FrontEndProbe& f) { f.minimise(); }},
      {"a dialog opens", [](FrontEndProbe& f) { f.openDialog(); }},
  };
  for (const Loss& loss : losses) {
    SCOPED_TRACE(loss.what);
    holdTheJogButton(k, drive, p);
    if (::testing::Test::HasFatalFailure()) return;
    loss.lose(p);
    EXPECT_EQ(k.live.jogPlusHeld, 0);
    EXPECT_FALSE(m.holds(C::Button7));
    p.restore();
    p.runFor(100);
    drive.clearLog();
    p.runFor(300);
    EXPECT_EQ(jogBytesHeard(drive), 0);
    // Letting go afterwards changes nothing.
    p.release(C::Button7);
  }

  {
    SCOPED_TRACE("the link lost");
    holdTheJogButton(k, drive, p);
    if (::testing::Test::HasFatalFailure()) return;
    drive.setFault(sim::Fault::Silent);
    // The poll's read goes unanswered, the link drops and the search starts again.
    const auto polling = [&k] {
      return k.link.linkPhase == LinkPhase::Poll || k.link.linkPhase == LinkPhase::StartSearch;
    };
    for (int waited = 0; waited < 3000 && polling(); waited += 20) p.runFor(20);
    EXPECT_FALSE(polling());
    EXPECT_EQ(k.live.jogPlusHeld, 0);
    // The drive back, the button still down: it does not jog until pressed again.
    drive.setFault(sim::Fault::None);
    untilPolled(k, p);
    drive.clearLog();
    p.runFor(300);
    EXPECT_EQ(jogBytesHeard(drive), 0);
    p.release(C::Button7);
  }
}

// Enter in a parameter's entry field presses nothing: the drive hears no new target until the
// operator clicks "Set". Alt+F4 closes the window.
inline void enterWritesNothingAndAltF4Closes(Kinexa& k, sim::SimulatedDrive& drive,
                                             FrontEndProbe& p) {
  WindowModel& m = k.window;
  untilPolled(k, p);
  p.click(C::Button53);
  ASSERT_FALSE(m.covered());
  m.setFocus(C::Memo52);
  p.copyRevisions();
  drive.clearLog();
  p.typeKeys(C::Memo52, "1000");
  p.commitText(C::Memo52);
  p.runFor(400);
  EXPECT_EQ(heardBesidesThePoll(drive), std::vector<std::string>{});
  // "Set" itself sends it.
  p.click(C::Button2);
  p.runFor(400);
  EXPECT_NE(heardBesidesThePoll(drive), std::vector<std::string>{});

  p.pressChord(FrontEndProbe::Chord::AltF4);
  EXPECT_TRUE(p.windowClosed());
}

}  // namespace detail

inline std::vector<SessionCase> sessionCases() {
  return {
      {"TheStartPanelIsAWallForKeysAndClicks", detail::theStartPanelIsAWall},
      {"AJogEndsWheneverTheHoldIsLost", detail::aJogEndsWheneverTheHoldIsLost},
      {"EnterInAnEntryFieldWritesNothingAndAltF4Closes", detail::enterWritesNothingAndAltF4Closes},
  };
}

}  // namespace kinexa::contract
