// The operator's mouse and keyboard on the headless window, taken as a toolkit takes them: a
// click at a point goes to the topmost control on show there, keys to the control with the
// input focus, by the window's key and Tab rules (ui/window_rules.h). Each action is one model
// call, after which the front end copies the revisions (the `acted` callback).
#pragma once

#include <functional>

#include "frontend/headless/shown_window.h"
#include "ui/window_model.h"
#include "ui/window_rules.h"

namespace kinexa::headless {

// The width of a choice list's drop-down arrow, at its right end.
constexpr int kDropArrowWidth = 18;

// The keys of a keyboard the headless window tells apart.
enum class Key {
  Char,
  Tab,
  BackTab,
  Enter,
  Escape,
  Space,
  CtrlTab,
  CtrlBackTab,
  AltF4,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Other
};

class OperatorInput {
 public:
  OperatorInput(WindowModel& model, ShownWindow& shown, std::function<void()> acted);

  // The control that lies topmost at (x, y) of the window's client area, among those on show;
  // the Form when no other does.
  ControlId controlAt(int x, int y) const;

  // The left mouse button at a point of the window: pressed, let go.
  void mouseDownAt(int x, int y);
  void mouseUpAt(int x, int y);
  void clickAt(int x, int y);
  // The mouse on a control itself, wherever it lies (a toolkit's event sent to it): pressed at
  // its middle, let go beside it (no click), or
  // pressed and let go over it (a click).
  void press(ControlId id);
  void releaseBeside(ControlId id);
  void click(ControlId id);
  // The pointer moves off a control while the mouse button is down.
  void slideOff(ControlId id);
  // Whatever takes a held button's hold away without its release: another window or a popup
  // takes the mouse, the window is deactivated, minimised or hidden, a dialog opens.
  void holdTakenAway();

  // A list item, a radio button, or a page control's tab by its page index.
  void choose(ControlId id, int index);
  void scrollTo(ControlId id, int position);
  // A character typed into a control (as a key that goes to it).
  void typeKey(ControlId id, char ch);
  // Enter in a control.
  void enterIn(ControlId id);

  // A key pressed and let go where the keyboard's keys go: the focused control.
  void keyDown(Key key, char ch = 0);
  void keyUp(Key key);

  // A click on a control itself at a point of the window (its arrows, its trough).
  void clickOn(ControlId id, int x, int y);

  // The list dropped open by a click on it, as it shows below the list: a row per item, up to
  // the window's drop-down length, the chosen item in view. Closed by the next click, by
  // Escape or Enter, or when the window loses the mouse.
  struct DroppedList {
    bool shown = false;
    ControlId list{};
    Geometry place;      // in the window
    int first = 0;       // the item in the top row
    int highlight = -1;  // the item the keys or the pointer stand on
    int rows = 0;
    int room = 0;  // the most rows it shows: a longer list scrolls
    int rowHeight = 0;
  };
  DroppedList droppedList() const;

  // The control the mouse or Space holds down as the toolkit shows it (drawn pressed); false
  // for none.
  bool shownPressed(ControlId id) const { return pressedSet_ && pressed_ == id; }
  // Alt+F4 asked the window to close.
  bool closeAsked() const { return closeAsked_; }

 private:
  bool takesTypedText(ControlId id) const;
  // Moves the focus as the toolkit does; the hold of a button it leaves is lost, and a list's
  // typed text is committed as it leaves.
  void focusOn(ControlId id);
  void commitTyped(ControlId id);
  void done() { acted_(); }
  ControlId hit(ControlId container, int x, int y) const;
  void mouseDownOn(ControlId target, int x, int y);
  // The keys the window's rules leave to the toolkit (KeyAction::None): Space on a button, the
  // arrows, Home, End and the page keys on lists, radio groups and scroll bars.
  void toolkitKey(ControlId focused, Key key);
  // An item index moved by an arrow, Home or End among `count`; -1 for other keys.
  static int steppedIndex(int index, int count, Key key, bool wrap);
  int rowHeight(ControlId list) const;
  Geometry droppedPlace(ControlId list) const;

  WindowModel& model_;
  ShownWindow& shown_;
  std::function<void()> acted_;
  ControlId pressed_{};
  bool pressedSet_ = false;
  bool pressedByMouse_ = false;
  bool closeAsked_ = false;
  ControlId dropped_{};
  bool droppedSet_ = false;
  int highlight_ = -1;
};

}  // namespace kinexa::headless
