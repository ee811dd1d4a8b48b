// The window model: the one contract between the core and every front end. The core keeps
// every control of the window design with its state and the event rules of the window library
// the tool was designed for; the logic reads and writes this model only. A front end (the Qt
// window, the Win32 window) mirrors it into real controls and forwards the operator's actions;
// kinexa-cli and the tests use it with no controls at all. Every rule that is not drawing is
// the core's: a front end asks the functions named below and never writes a rule again.
//
// What a front end must do, and may rely on:
//
// Starting. frontend::openSession (frontend/session.h) builds everything from the options: the
//   clock (the machine's, or the caller's: Session::clock), the serial device or the simulated
//   drive, the port map, this model and the state aggregate. Then a WindowHost
//   (app/window_host.h) on the aggregate: start() creates the window in the core, covers a
//   desktop window with the start panel and shows the file named on the command line. Create
//   the real controls from the model (below) and copy the revisions.
//
// Creating. One real control for every row of the design (spec(id) for ids 0 to
//   controlCount() - 1), of the row's kind, with its look, at its place (state(id).geometry) in
//   its parent, named by spec(id).name. The first Form row is the window itself (a fixed client
//   area of its design size); Timer rows get no control. Rows may name a parent that comes
//   later in the table; siblings stack in table order (a later row lies above an earlier one);
//   tab sheets are the pages of their page control in table order. Per kind:
//   - Label: plain text, left or right aligned (Look::alignRight), placed by labelPlace().
//   - Edit, Memo: an entry field, several lines when Look::multiLine; Look::readOnly fields
//     take no typing; Look::maxLength limits the characters typed.
//   - ComboBox: a plain choice of its items, or one that also takes typed text when
//     takesTypedText().
//   - RadioGroup: a titled box with one radio button per item at radioButtonPlaces().
//   - StatusBar: sunken text panels at statusPanelPlaces().
//   - Image: paints the control's picture (picture(id), a display list of ui/picture.h the
//     core draws: the diagram, the drive pictures), stretched from the picture's size to the
//     control's, on white (kPictureBackground), each line with its end pixel drawn
//     (kLineEndPixelDrawn); a new revision of the control is a new picture to paint.
//   - The window's look: windowLook() (ui/window_rules.h): the client area's size, the font
//     families in order of preference, its pixel size and weight, the navy text colour, the
//     items a dropped list shows (16). Texts are Windows-1252: convert them with the one
//     converter, base/cp1252.h (cp1252ToUnicode, unicodeToCp1252), and no table of one's own.
//   - Button, BitBtn, CheckBox, GroupBox, Panel, PageControl, TabSheet, ScrollBar: the
//     toolkit's own.
//   The layout functions live in ui/window_layout.h; the front end only measures text for them.
//
// Applying revisions. After every operator action and every tick, copy each control whose
//   state(id).revision changed since the last copy, with the control's notifications held back,
//   so that no program change comes back as an operator action. Within a control: its text and
//   items first, then its place (a label grows to its new text), then the counted requests.
//   - caption: the text of labels, buttons, group boxes, check boxes, radio group titles, tab
//     sheets' tabs, entry fields and memos (CR LF between lines), the editable text of a list
//     that takes typed text; the window title of the Form.
//   - enabled, visible, hint (the tool tip), items, itemIndex (-1 selects nothing), checked,
//     position within minimum..maximum, panels (the status bar's panel texts).
//   - Page controls: a tab shows while tabShows() (ui/window_rules.h) says so; the page on show
//     is sheetOnShow() (the page index counts the tabs shown, as the designed window's did). A
//     tab sheet's geometry is its page's client area inside the page control (sheetArea(): the
//     design's (4, 28) lies below the tab strip); its children stand in that area.
//   - focusRequests, lastLineRequests: counts. Each increase is one request, carried out once:
//     give the control the input focus; put the caret at the start of the last line of a
//     multi-line field and scroll it into view.
//   - The Form's geometry: where the window stands. Move the window there, pulled on screen by
//     pulledOnScreen() over the screens' work areas; when the operator moves the window, report
//     the new position with setGeometry(Form).
//
// Reporting operator actions. One model call per action, then copy the revisions:
//   - a button clicked: click(id), by the mouse, by Space on the focused button or by its
//     toolkit's other ways; a check box clicked: click(id), which toggles its checked state.
//   - the left mouse button pressed on a button: mouseDown(id); let go: mouseUp(id). Only the
//     mouse presses a button: Space on a focused button clicks it on release and never reports
//     mouseDown, so nothing that runs while a button is held (jogging) runs from the keyboard,
//     whose release a window sees less surely than a mouse's (a key let go while another
//     window has the focus is never reported to this one).
//   - the hold lost: a held button's hold ends without a release seen by it: holdLost() at
//     once, whatever the toolkit reports it as: the button losing the input focus, the mouse
//     captured by another window or control (a list dropped open, a menu), the pointer moved
//     off the button while held (the button then shows itself let go; coming back onto it
//     with the mouse button still down does not press it again), the window deactivated,
//     minimised or hidden, and any modal dialog of the front end opening. holdLost() calls the
//     held button's mouseUp handler as a release would; it does nothing when nothing is held.
//     The model ends a hold itself when the held button is disabled or hidden and when the
//     cover shows; the core ends it when the link to the drive is lost.
//   - Enter: a button does not take it, except the cover's default control (below).
//   - an item chosen in a list, even the one already chosen: choose(id, index); a radio button
//     clicked: choose(group, button index); a tab chosen: choose(pages, pageIndexOf(sheet)).
//   - a scroll bar moved by the operator: scroll(id, position).
//   - typed text, when textCommitOf() says: EveryChange on every change of an entry field's
//     text; OnCommit for a list that takes typed text, on Enter or when the focus leaves it,
//     and only when typedTextCounts() (it differs from the caption). The text is Windows-1252
//     with CR LF.
//   - a key: keyAction() (ui/window_rules.h) says what every key does in the focused control.
//     Tab and Shift+Tab go to nextTabStop(): forwards in design order through tabOrder(), the
//     controls that take input and are reachable and on show, never a read-only field, a label
//     or a box; Ctrl+Tab and Ctrl+Shift+Tab choose pageAfter() (the next shown tab, wrapping)
//     on pageControlFor(); Enter under a cover clicks its default control. A key that gives a
//     character, in a control that takes typed text, goes to keyPress(id, forwardedKey(key))
//     before the control sees it; a key the handler swallowed (0) goes no further. No other
//     key reaches the model: Enter in an entry field presses no "Set", Space on a button clicks
//     it on release and never jogs, keys without a character are not forwarded.
//   - a scroll bar's arrows and trough step by scrollSteps(); the new position goes to scroll().
//   - which controls the operator reaches: reachable() for actions on show, onShow() for what
//     is on screen, withinReach() for what a page change would bring on show.
//   Everything the handlers change is model state; a front end never changes a control of its
//   own accord beyond what the toolkit does while the operator acts.
//
// The cover. A panel that lies over the whole window while it shows (the start panel, with
//   its "OK" as the default control: setCover()). While covered(), the operator reaches the
//   cover's own controls only:
//   - the model refuses every operator action on a control outside the cover (click, choose,
//     typed text, scroll, mouseDown, keyPress swallows the key): behindCover(id);
//   - the input focus is on the cover's default control: the model asks for it (setFocus) as
//     the cover shows, and a front end puts the focus back there whenever it would land on
//     anything outside the cover (the window activated again included);
//   - Tab and Shift+Tab go round the controls inside the cover that take the focus, which for
//     the start panel is its "OK" alone; no key reaches a control outside the cover, and no
//     mouse click either (the cover lies above them; a front end keeps the toolkit's own key
//     handling, its mnemonics and shortcuts, from reaching them too, by disabling the
//     window's controls outside the cover while it shows, without changing their model
//     state);
//   - Space on the default control clicks it, and so does Enter wherever the focus is;
//   - once the cover is hidden, everything is reachable again as the model has it.
//
// The timer. Timer1 is model state (setTimer); when a tick is due is the core's schedule,
//   kept by the host: arm a one-shot timer for WindowHost::msUntilTick(), and when it fires
//   call WindowHost::tick() (the one tick function: a call from inside a tick runs nothing),
//   then copy the revisions and arm again. After each operator action call
//   WindowHost::afterOperatorAction(), copy the revisions and arm again. Nothing blocks
//   between two ticks.
//
// Dialogs. The modal dialogs the core asks for are the front end's (ui/dialogs.h). Pictures
//   saved as PNG and reports as PDF are written by the core from its display lists; a front
//   end never lays out or encodes them.
//
// Closing. The window's close (its close box, Alt+F4, a signal) calls WindowHost::close(),
//   which runs the core's close once, and stops the timer; the front end shows or prints
//   WindowHost::closingMessage() when it is not empty, and nothing else about the settings.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/picture.h"

namespace kinexa {

// Declared here, enumerated in state/control_ids.h, so that every
// control is addressed by a name the compiler checks.
enum class ControlId : int;

enum class ControlKind {
  Form,
  Panel,
  GroupBox,
  Label,
  Edit,
  Memo,
  Button,
  BitBtn,
  ComboBox,
  RadioGroup,
  CheckBox,
  PageControl,
  TabSheet,
  Image,
  StatusBar,
  ScrollBar,
  Timer,
};

struct Geometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// Colours are 0xRRGGBB; kDefaultColor leaves the colour to the window's defaults.
constexpr std::uint32_t kDefaultColor = 0xFF000000u;

// How a control looks. The window's default font is navy bold Tahoma of 11 pixels.
struct Look {
  std::uint32_t color = kDefaultColor;      // background
  std::uint32_t fontColor = kDefaultColor;  // text
  int fontSize = 0;                         // in pixels; 0 = the window's default
  bool bold = true;
  bool readOnly = false;  // edits and memos the operator cannot type in
  bool alignRight = false;
  int maxLength = 0;       // characters an entry field takes; 0 = any
  bool multiLine = false;  // memos that show several lines
  bool monospace = false;  // text in a fixed-pitch font (terminal fields)
  // A one-pixel edge in this colour around the field, where its background would hide the
  // frame (the terminal's black fields); kDefaultColor keeps the frame of the window's style.
  std::uint32_t edgeColor = kDefaultColor;
};

// One row of the window design: how a control looks when the window is created.
struct ControlSpec {
  ControlId id;
  const char* name;
  ControlKind kind;
  ControlId parent;
  const char* caption;  // design caption or text; status bar: panel widths "150,450"
  const char* items;    // choice and radio items, separated by '\n'; nullptr for none
  Geometry geometry;
  bool visible = true;
  bool enabled = true;
  int interval = 0;  // timers only, in ms
  Look look = {};
  int itemIndex = -1;  // choice lists, radio groups: the item selected as designed; page
                       // controls: the page on show
};

struct ControlState {
  std::string caption;  // caption of buttons and labels, text of edits, memos and lists
  bool enabled = true;
  bool visible = true;
  bool tabVisible = true;  // tab sheets only
  std::vector<std::string> items;
  int itemIndex = -1;  // page controls: the active page
  std::string hint;    // shown when the pointer rests on the control
  bool checked = false;
  int position = 0;  // scroll bar position, from minimum to maximum
  int minimum = 0;
  int maximum = 100;
  int interval = 0;                 // timer interval in ms
  std::vector<std::string> panels;  // status bar panel texts
  Geometry geometry;
  // Requests a front end carries out once each: counted, so that it sees every new one.
  std::uint64_t focusRequests = 0;     // give the control the input focus
  std::uint64_t lastLineRequests = 0;  // caret to the start of the last line, scrolled into view
  std::uint64_t revision = 0;  // bumped on every change, so a front end copies only what changed
};

enum class ControlEvent { Click, Change, MouseDown, MouseUp };

using Handler = std::function<void()>;
// A key handler may replace the key (0 swallows it), as the window library allows.
using KeyHandler = std::function<void(char& key)>;

class WindowModel {
 public:
  explicit WindowModel(std::span<const ControlSpec> design);

  const ControlSpec& spec(ControlId id) const;
  const ControlState& state(ControlId id) const;
  std::size_t controlCount() const { return states_.size(); }
  // Finds a control by its window name; false when there is none.
  bool findByName(const std::string& name, ControlId& id) const;

  // Changes made by the program. Radio groups, check boxes and scroll bars fire their
  // click or change handler when the value changes; choice lists fire nothing.
  void setCaption(ControlId id, const std::string& text);
  void setEnabled(ControlId id, bool enabled);
  void setVisible(ControlId id, bool visible);
  // Hiding or showing a tab keeps the page on show and renumbers the page control's index,
  // which counts the tabs shown.
  void setTabVisible(ControlId id, bool visible);
  // Page controls: the tab sheet on show, by the page index that counts the tabs shown; false
  // when the index names no shown tab.
  bool sheetOnShow(ControlId pages, ControlId& sheet) const;
  // A tab sheet's page index: its place among the shown tabs of its page control; -1 when its
  // tab is hidden.
  int pageIndexOf(ControlId sheet) const;
  void setItems(ControlId id, std::vector<std::string> items);
  void setItemIndex(ControlId id, int index);
  void setHint(ControlId id, const std::string& hint);
  void setChecked(ControlId id, bool checked);
  void setPosition(ControlId id, int position);
  void setRange(ControlId id, int minimum, int maximum);
  void setPanelText(ControlId id, int panel, const std::string& text);
  const std::string& panelText(ControlId id, int panel) const;
  void setGeometry(ControlId id, const Geometry& geometry);
  void setTimer(ControlId id, bool enabled, int intervalMs);
  void setTimerInterval(ControlId id, int intervalMs);
  // Gives the control the input focus; focused() names it until another one gets it.
  void setFocus(ControlId id);
  bool hasFocus(ControlId id) const { return focusRequested_ && focused_ == id; }
  // Puts the caret of a multi-line field at the start of its last line and scrolls it into
  // view, so that the newest text shows.
  void showLastLine(ControlId id);

  // The picture of an Image control: a display list the program draws and a front end paints
  // (empty until drawn). drawPicture hands it over for redrawing and bumps the control's
  // revision, so a front end repaints only a changed picture; clearing it with clearPicture
  // keeps its capacity, so redrawing a picture of the same size allocates nothing.
  const Picture& picture(ControlId id) const;
  Picture& drawPicture(ControlId id);

  // The cover: while `cover` is visible it lies over the whole window, and operator actions
  // reach only the controls inside it (see the cover rules above); `defaultControl`, inside
  // it, gets the focus as it shows and takes Enter. Showing the cover ends a hold.
  void setCover(ControlId cover, ControlId defaultControl);
  bool covered() const;
  ControlId cover() const { return cover_; }
  ControlId coverDefault() const { return coverDefault_; }
  // Whether `id` lies outside a cover that shows, out of the operator's reach.
  bool behindCover(ControlId id) const;
  // Whether `id` is `ancestor` or lies inside it.
  bool inside(ControlId id, ControlId ancestor) const;
  // The enabled state a front end shows: the control's own, and off for the window's own
  // controls (those right on the Form) outside a cover that shows, so that the toolkit keeps
  // keys, focus, mnemonics and clicks from them and all they hold. The model's state stays.
  bool shownEnabled(ControlId id) const;
  // Whether the operator's actions on the control reach its handlers: it is enabled and
  // visible and no cover lies over it.
  bool reachable(ControlId id) const;
  // Whether the control is on screen: it and every box it lies in visible, on the pages on show
  // (a cover over it does not count here: see behindCover).
  bool onShow(ControlId id) const;

  // Operator actions: they change the state as the widget would and call the handler.
  void click(ControlId id);
  void choose(ControlId id, int index);
  void typeText(ControlId id, const std::string& text);
  void scroll(ControlId id, int position);
  // A button held by the mouse: mouseDown starts its hold, mouseUp of the held button ends
  // it, even once the button is disabled or hidden, so that a release is always heard.
  // (Two buttons may be held at once, as on a touch screen.)
  void mouseDown(ControlId id);
  void mouseUp(ControlId id);
  // The holds ended without a release (focus, capture, deactivation, a dialog, the link):
  // each held button's mouseUp handler runs as a release would. Nothing when nothing is held.
  void holdLost();
  // Whether the mouse holds `id` down, as far as the model knows.
  bool holds(ControlId id) const;
  // Returns the key as the handler left it: 0 when the handler swallowed it.
  char keyPress(ControlId id, char key);

  void bind(ControlId id, ControlEvent event, Handler handler);
  void bindKey(ControlId id, KeyHandler handler);

 private:
  struct Bindings {
    Handler click, change, mouseDown, mouseUp;
    KeyHandler key;
  };
  ControlState& mutableState(ControlId id);
  bool indexInRange(ControlId id, int index) const;
  // Tab sheets of a page control, counted as the tabs shown: index in the design table.
  bool tabShown(ControlId sheet) const;
  int sheetOfShownIndex(ControlId pages, int shown) const;
  int shownIndexOfSheet(ControlId pages, int sheet) const;
  void endHoldOffShow();
  void endHold(ControlId id);
  // The cover has just shown: holds behind it end, the focus goes to its default control.
  void coverShown();
  void fire(const Handler& handler) {
    if (handler) handler();
  }

  std::vector<ControlSpec> specs_;
  std::vector<ControlState> states_;
  std::vector<Bindings> bindings_;
  std::vector<Picture> pictures_;  // one per control (most empty)
  std::string noText_;
  ControlId focused_{};
  bool focusRequested_ = false;
  std::vector<ControlId> held_;  // the buttons held down, in the order pressed
  ControlId cover_{};
  ControlId coverDefault_{};
  bool hasCover_ = false;
};

}  // namespace kinexa
