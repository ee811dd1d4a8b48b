// A model of the main window: every control the tool names, with its state and the
// event rules of the window library the tool was designed for. The logic reads and
// writes this model only; the Qt front end mirrors it into real widgets.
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
  int itemIndex = -1;  // choice lists and radio groups: the item selected as designed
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

  // Operator actions: they change the state as the widget would and call the handler.
  void click(ControlId id);
  void choose(ControlId id, int index);
  void typeText(ControlId id, const std::string& text);
  void scroll(ControlId id, int position);
  void mouseDown(ControlId id);
  void mouseUp(ControlId id);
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
};

}  // namespace kinexa
