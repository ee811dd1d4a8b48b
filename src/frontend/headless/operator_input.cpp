/*
 * Turns mouse and key events into calls on the window model. Points are resolved to controls and
 * conditions checked against the shown window; the change itself goes to the model, and done()
 * then runs the callback that lets the front end copy the result back. Code after a done() may
 * therefore find text, enabling or focus changed. Between events, pressed_ carries a press until
 * its release and dropped_ an open list until the click or key that closes it; their flags tell
 * whether those ids mean anything.
 */
#include "frontend/headless/operator_input.h"

#include <algorithm>

#include "ui/window_layout.h"

namespace kinexa::headless {

namespace {

// The right and bottom edges are excluded, so neighbours that touch never both claim a point: left
// 10 with width 5 covers 10 to 14. A zero width or height contains nothing.
bool contains(const Geometry& g, int x, int y) {
  return x >= g.left && y >= g.top && x < g.left + g.width && y < g.top + g.height;
}

bool isButton(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::BitBtn;
}

}  // namespace

OperatorInput::OperatorInput(WindowModel& model, ShownWindow& shown, std::function<void()> acted)
    : model_(model), shown_(shown), acted_(std::move(acted)) {}

// Descends from container to child until no child on show contains the point. windowPlace is
// already in window coordinates, so x and y pass down unchanged. A child that reaches beyond its
// parent is not found there, since the parent must contain the point first. Disabled controls are
// found too; mouseDownOn turns them down later.
ControlId OperatorInput::hit(ControlId container, int x, int y) const {
  const std::vector<ControlId>& children = shown_.children(container);
  // A later sibling lies above an earlier one.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!shown_.onShow(*it) || !contains(shown_.windowPlace(*it), x, y)) continue;
    return hit(*it, x, y);
  }
  return container;
}

ControlId OperatorInput::controlAt(int x, int y) const {
  return hit(shown_.form(), x, y);
}

bool OperatorInput::takesTypedText(ControlId id) const {
  return textCommitOf(model_.spec(id)) != TextCommit::None;
}

// Hands the text collected by typeKey to the model, for controls that commit on leaving or on
// Enter. Text that typedTextCounts turns down is not sent.
void OperatorInput::commitTyped(ControlId id) {
  if (textCommitOf(model_.spec(id)) != TextCommit::OnCommit) return;
  const std::string typed = shown_.control(id).text;
  if (!typedTextCounts(model_, id, typed)) return;
  model_.typeText(id, typed);
  done();
}

// Order matters: the old control's typed text is committed while it still has the focus, and only
// then does the focus move. moveFocus reports whether a held button was left, and the model is
// then told that its hold is lost.
void OperatorInput::focusOn(ControlId id) {
  if (shown_.hasFocus(id)) return;
  if (shown_.focusSet() && textCommitOf(model_.spec(shown_.focus())) == TextCommit::OnCommit)
    commitTyped(shown_.focus());
  // A press begun on another control is forgotten, so its later release makes no click.
  if (pressedSet_ && pressed_ != id) pressedSet_ = false;
  if (shown_.moveFocus(id)) model_.holdLost();
  done();
}

void OperatorInput::mouseDownAt(int x, int y) {
  // A list dropped open takes the next click: on an item it chooses it; anywhere else it
  // only closes the list.
  if (droppedSet_) {
    // Taken before the flag is cleared, because droppedList() returns an empty description once
    // droppedSet_ is false.
    const DroppedList open = droppedList();
    droppedSet_ = false;
    // The 1 skips the list's top border. With the place's top at 100 and rows of 15, y = 131 gives
    // (131 - 100 - 1) / 15 = row 2; if the top row shows item 3, item 5 is chosen. The bottom
    // border yields a row equal to open.rows and chooses nothing.
    const int row = (y - open.place.top - 1) / std::max(open.rowHeight, 1);
    if (contains(open.place, x, y) && row >= 0 && row < open.rows) {
      model_.choose(open.list, open.first + row);
    }
    done();
    return;
  }
  mouseDownOn(controlAt(x, y), x, y);
}

int OperatorInput::rowHeight(ControlId list) const {
  return lineHeight(shown_.fontOf(list)) + 2;
}

// The list hangs directly under its field. An empty list still gets the height of one row; the 2
// is a one-pixel border above and below, which mouseDownAt allows for.
Geometry OperatorInput::droppedPlace(ControlId list) const {
  const Geometry at = shown_.windowPlace(list);
  const int count = static_cast<int>(shown_.control(list).items.size());
  const int rows = std::clamp(count, 1, windowLook().dropDownItems);
  return {at.left, at.top + at.height, at.width, rows * rowHeight(list) + 2};
}

OperatorInput::DroppedList OperatorInput::droppedList() const {
  DroppedList open;
  if (!droppedSet_) return open;
  open.shown = true;
  open.list = dropped_;
  open.place = droppedPlace(dropped_);
  open.rowHeight = rowHeight(dropped_);
  const ShownControl& c = shown_.control(dropped_);
  const int count = static_cast<int>(c.items.size());
  const int rows = std::clamp(count, 1, windowLook().dropDownItems);
  open.highlight = highlight_;
  // Scrolls just far enough to keep the highlight in view. With 20 items, 8 rows and highlight 10,
  // the first item is 10 - 8 + 1 = 3, so the highlight stands in the bottom row. No highlight (-1)
  // gives 0, and the upper bound of 12 keeps the last rows filled.
  open.first = std::clamp(highlight_ - rows + 1, 0, std::max(count - rows, 0));
  // Zero for an empty list, though its place is one row high, so no click there can choose an
  // item.
  open.rows = std::min(rows, count);
  open.room = windowLook().dropDownItems;
  return open;
}

void OperatorInput::clickOn(ControlId id, int x, int y) {
  mouseDownOn(id, x, y);
  mouseUpAt(x, y);
}

// Starts a press or acts at once, depending on the kind of control. Buttons, check boxes and radio
// groups wait for mouseUpAt to complete the click; lists, tabs and scroll bars react to the press
// itself.
void OperatorInput::mouseDownOn(ControlId target, int x, int y) {
  // A control that takes no input (disabled, or disabled behind the cover) swallows the click.
  if (!shown_.takesInput(target)) return;
  const ShownControl& shown = shown_.control(target);
  switch (shown.kind) {
    case ControlKind::Button:
    case ControlKind::BitBtn:
      // The focus moves first: focusOn drops an older press and ends the hold of a button it
      // leaves, which must not hit the press recorded next.
      focusOn(target);
      pressed_ = target;
      pressedSet_ = true;
      pressedByMouse_ = true;
      model_.mouseDown(target);
      done();
      break;
    case ControlKind::CheckBox:
    case ControlKind::RadioGroup:
      focusOn(target);
      // The model hears nothing yet; the choice changes only if the button is let go over the
      // control.
      pressed_ = target;
      pressedSet_ = true;
      pressedByMouse_ = true;
      break;
    case ControlKind::ComboBox: {
      focusOn(target);
      // A list that takes typed text drops open by its arrow only; its field takes the caret.
      const Geometry at = shown_.windowPlace(target);
      // The field ends where the arrow begins: a list at left 100 and 80 wide drops open from x =
      // 162 on.
      if (takesTypedText(target) && x < at.left + at.width - kDropArrowWidth) break;
      // The list drops open: it takes the mouse from whatever held it.
      model_.holdLost();
      dropped_ = target;
      droppedSet_ = true;
      highlight_ = shown.index;
      done();
      break;
    }
    case ControlKind::Edit:
    case ControlKind::Memo:
      focusOn(target);
      break;
    case ControlKind::PageControl: {
      const Geometry at = shown_.windowPlace(target);
      for (const ShownWindow::Tab& tab : shown_.tabs(target)) {
        // Tab places are relative to the page control, while the point is in window coordinates.
        Geometry place = tab.place;
        place.left += at.left;
        place.top += at.top;
        if (!contains(place, x, y)) continue;
        model_.choose(target, model_.pageIndexOf(tab.sheet));
        done();
        break;
      }
      break;
    }
    case ControlKind::ScrollBar: {
      // A click on an arrow steps the small step, on the trough a page towards the point.
      const ShownWindow::ScrollBarParts parts = shown_.scrollBarParts(target);
      const ScrollSteps steps = scrollSteps(model_, target);
      int step = 0;
      // The parts are in window coordinates already. A point on the thumb matches none of them, so
      // the step stays 0 and nothing is sent.
      if (contains(parts.backArrow, x, y)) step = -steps.small;
      if (contains(parts.backTrough, x, y)) step = -steps.page;
      if (contains(parts.forwardTrough, x, y)) step = steps.page;
      if (contains(parts.forwardArrow, x, y)) step = steps.small;
      // A step past the end stops at it: from 95 with a page of 10 and a maximum of 100, the bar
      // goes to 100.
      const int position = std::clamp(shown.position + step, shown.minimum, shown.maximum);
      if (position != shown.position) {
        model_.scroll(target, position);
        done();
      }
      break;
    }
    default:
      break;
  }
}

// Completes a press made by the mouse; one made by Space is left for keyUp. The press is cleared
// before the model is called, so a second release does nothing.
void OperatorInput::mouseUpAt(int x, int y) {
  if (!pressedSet_ || !pressedByMouse_) return;
  const ControlId id = pressed_;
  pressedSet_ = false;
  const ShownControl& shown = shown_.control(id);
  // Let go over the control it was pressed on: a click.
  const bool over = contains(shown_.windowPlace(id), x, y) && shown_.takesInput(id);
  if (isButton(shown.kind)) {
    // Sent wherever the pointer is, so that the model learns of the release even when no click
    // follows.
    model_.mouseUp(id);
    done();
    // Asked again because handling the release may have disabled the button or put a cover before
    // it.
    if (over && shown_.takesInput(id)) {
      model_.click(id);
      done();
    }
  } else if (shown.kind == ControlKind::CheckBox && over) {
    model_.click(id);
    done();
  } else if (shown.kind == ControlKind::RadioGroup && over) {
    const Geometry group = shown_.windowPlace(id);
    // The button under the release point counts, not the one under the press. A release between
    // the buttons chooses nothing.
    for (std::size_t i = 0; i < shown.parts.size(); ++i) {
      Geometry part = shown.parts[i];
      part.left += group.left;
      part.top += group.top;
      if (!contains(part, x, y)) continue;
      model_.choose(id, static_cast<int>(i));
      done();
      break;
    }
  }
}

void OperatorInput::clickAt(int x, int y) {
  mouseDownAt(x, y);
  mouseUpAt(x, y);
}

void OperatorInput::press(ControlId id) {
  const Geometry g = shown_.windowPlace(id);
  mouseDownOn(id, g.left + g.width / 2, g.top + g.height / 2);
}

// Four pixels past the right and bottom edges lies outside the control, so mouseUpAt ends the
// press without a click.
void OperatorInput::releaseBeside(ControlId id) {
  const Geometry g = shown_.windowPlace(id);
  mouseUpAt(g.left + g.width + 4, g.top + g.height + 4);
}

void OperatorInput::click(ControlId id) {
  const Geometry g = shown_.windowPlace(id);
  mouseDownOn(id, g.left + g.width / 2, g.top + g.height / 2);
  mouseUpAt(g.left + g.width / 2, g.top + g.height / 2);
}

// Clearing the press makes the later mouseUpAt do nothing, so for a button the model gets neither
// mouseUp nor click. The lost hold is reported in their place, if the model still holds the
// button.
void OperatorInput::slideOff(ControlId id) {
  // The button shows itself let go, and coming back onto it does not press it again.
  if (!pressedSet_ || pressed_ != id) return;
  pressedSet_ = false;
  if (model_.holds(id)) {
    model_.holdLost();
    done();
  }
}

void OperatorInput::holdTakenAway() {
  pressedSet_ = false;
  droppedSet_ = false;
  model_.holdLost();
  done();
}

void OperatorInput::choose(ControlId id, int index) {
  if (!shown_.takesInput(id)) return;
  focusOn(id);
  model_.choose(id, index);
  done();
}

void OperatorInput::scrollTo(ControlId id, int position) {
  if (!shown_.takesInput(id)) return;
  model_.scroll(id, position);
  done();
}

// The model's key handler sees the character first and may replace or swallow it. The result is
// applied at the end of the text; there is no caret position within it.
void OperatorInput::typeKey(ControlId id, char ch) {
  if (!shown_.takesInput(id) || !takesTypedText(id)) return;
  const char key = model_.keyPress(id, ch);
  done();
  if (key == 0) return;  // the handler swallowed it
  const ControlSpec& spec = model_.spec(id);
  // Read after done(), since the key handler may have changed the text.
  std::string text = shown_.control(id).text;
  if (key == '\b') {
    // A line break is two characters but one backspace: here the line feed goes, below the
    // carriage return, so "ab\r\n" becomes "ab".
    if (text.ends_with("\r\n")) text.pop_back();
    if (!text.empty()) text.pop_back();
  } else if (key == '\r') {
    if (!spec.look.multiLine) return;
    // The cast keeps characters from 0x80 up from counting as negative, and so as control
    // characters, where char is signed.
    text += "\r\n";
  } else if (static_cast<unsigned char>(key) < 0x20) {
    return;
  } else {
    // A maxLength of 0 means no limit.
    if (spec.look.maxLength > 0 && static_cast<int>(text.size()) >= spec.look.maxLength) return;
    text += key;
  }
  if (textCommitOf(spec) == TextCommit::EveryChange) {
    model_.typeText(id, text);
    done();
  } else {
    // The model does not know this text yet; commitTyped sends it on Enter or when the focus
    // leaves.
    shown_.setEditedText(id, text);
  }
}

void OperatorInput::enterIn(ControlId id) {
  KeyInput input;
  input.key = KeyInput::Key::Enter;
  switch (keyAction(model_, id, input)) {
    case KeyAction::ClickDefault:
      model_.click(model_.coverDefault());
      done();
      break;
    case KeyAction::Forward:
      // typeKey gives the handler its chance at Enter and adds a line only in a multi-line
      // control. The commit follows, and does nothing for controls that do not commit this way.
      typeKey(id, '\r');
      commitTyped(id);
      break;
    default:
      break;
  }
}

void OperatorInput::keyDown(Key key, char ch) {
  if (key == Key::AltF4) {
    // Set before done(), whose callback reads it to close the window.
    closeAsked_ = true;
    done();
    return;
  }
  if (droppedSet_) {
    // A dropped list keeps the keys: the arrows, Home and End move its highlight, Enter
    // chooses the item highlighted, Escape closes it as it was.
    const int count = static_cast<int>(shown_.control(dropped_).items.size());
    const int moved = steppedIndex(highlight_, count, key, false);
    // steppedIndex answers -1 for keys that do not move, which leaves the highlight alone. Such
    // keys are swallowed while the list is open.
    if (moved >= 0) highlight_ = moved;
    if (key == Key::Enter || key == Key::Escape) droppedSet_ = false;
    if (key == Key::Enter && highlight_ >= 0 && highlight_ < count)
      model_.choose(dropped_, highlight_);
    done();
    return;
  }
  KeyInput input;
  switch (key) {
    case Key::Char:
      input.key = KeyInput::Key::Char;
      input.ch = ch;
      break;
    case Key::Tab:
    case Key::BackTab:
    case Key::CtrlTab:
    case Key::CtrlBackTab:
      input.key = KeyInput::Key::Tab;
      input.shift = key == Key::BackTab || key == Key::CtrlBackTab;
      input.ctrl = key == Key::CtrlTab || key == Key::CtrlBackTab;
      break;
    case Key::Enter:
      input.key = KeyInput::Key::Enter;
      break;
    case Key::Escape:
      input.key = KeyInput::Key::Escape;
      break;
    case Key::Space:
      input.key = KeyInput::Key::Space;
      input.ch = ' ';
      break;
    default:
      break;
  }
  // Keys go to the focused control; before anything has the focus, to the window.
  const ControlId focused = shown_.focusSet() ? shown_.focus() : controlAt(0, 0);
  switch (keyAction(model_, focused, input)) {
    case KeyAction::FocusNext:
    case KeyAction::FocusPrevious: {
      const ControlId next = nextTabStop(
          model_, focused, keyAction(model_, focused, input) == KeyAction::FocusPrevious);
      focusOn(next);
      break;
    }
    case KeyAction::NextPage:
    case KeyAction::PreviousPage: {
      // The innermost page control the focus lies in, else the window's first.
      ControlId pages = focused;
      // Climbs from the focused control through its parents; the Form ends the climb when no page
      // control lies between.
      while (shown_.control(pages).kind != ControlKind::PageControl &&
             shown_.control(pages).kind != ControlKind::Form)
        pages = shown_.control(pages).parent;
      if (shown_.control(pages).kind != ControlKind::PageControl) {
        for (std::size_t i = 0; i < shown_.count(); ++i) {
          if (shown_.control(static_cast<ControlId>(i)).kind != ControlKind::PageControl) continue;
          pages = static_cast<ControlId>(i);
          break;
        }
      }
      if (shown_.control(pages).kind != ControlKind::PageControl || !shown_.takesInput(pages))
        break;
      const ControlId sheet =
          pageAfter(model_, pages, keyAction(model_, focused, input) == KeyAction::PreviousPage);
      model_.choose(pages, model_.pageIndexOf(sheet));
      done();
      break;
    }
    case KeyAction::ClickDefault:
      model_.click(model_.coverDefault());
      done();
      break;
    case KeyAction::Forward:
      // Enter takes its own route because it also commits typed text.
      if (input.key == KeyInput::Key::Enter) {
        enterIn(focused);
      } else {
        typeKey(focused, input.ch);
      }
      break;
    case KeyAction::None:
      toolkitKey(focused, key);
      break;
  }
}

// With nothing chosen (-1), Down gives 0, and Up gives 0 or, wrapping, the last item. From item 2
// of 3, Down gives 0 when wrapping and stays at 2 otherwise.
int OperatorInput::steppedIndex(int index, int count, Key key, bool wrap) {
  if (count <= 0) return -1;
  switch (key) {
    case Key::Up:
    case Key::Left:
      return index > 0 ? index - 1 : (wrap ? count - 1 : 0);
    case Key::Down:
    case Key::Right:
      return index < count - 1 ? index + 1 : (wrap ? 0 : count - 1);
    case Key::Home:
      return 0;
    case Key::End:
      return count - 1;
    default:
      return -1;
  }
}

void OperatorInput::toolkitKey(ControlId focused, Key key) {
  if (!shown_.takesInput(focused)) return;
  const ShownControl& c = shown_.control(focused);
  const int count = static_cast<int>(c.items.size());
  switch (c.kind) {
    case ControlKind::Button:
    case ControlKind::BitBtn:
    case ControlKind::CheckBox:
      // Space holds a focused button or check box down and clicks it when let go (never
      // mouseDown: only the mouse jogs).
      if (key != Key::Space) break;
      pressed_ = focused;
      pressedSet_ = true;
      // Marks the press as the keyboard's, so that mouseUpAt ignores it and keyUp completes it.
      pressedByMouse_ = false;
      break;
    case ControlKind::ComboBox: {
      // A plain list steps its choice in place, closed; Alt+Down would drop it.
      if (takesTypedText(focused)) break;
      const int index = steppedIndex(c.index, count, key, false);
      // At the end of the list the index stays the same, and the model is not called for a choice
      // that changes nothing.
      if (index < 0 || index == c.index) break;
      model_.choose(focused, index);
      done();
      break;
    }
    case ControlKind::RadioGroup: {
      // The arrows move the choice round the group's buttons.
      if (key == Key::Home || key == Key::End) break;
      const int index = steppedIndex(c.index, count, key, true);
      if (index < 0 || index == c.index) break;
      model_.choose(focused, index);
      done();
      break;
    }
    case ControlKind::ScrollBar: {
      const ScrollSteps steps = scrollSteps(model_, focused);
      int position = c.position;
      if (key == Key::Left || key == Key::Up) position -= steps.small;
      if (key == Key::Right || key == Key::Down) position += steps.small;
      if (key == Key::PageUp) position -= steps.page;
      if (key == Key::PageDown) position += steps.page;
      if (key == Key::Home) position = c.minimum;
      if (key == Key::End) position = c.maximum;
      position = std::clamp(position, c.minimum, c.maximum);
      if (position == c.position) break;
      model_.scroll(focused, position);
      done();
      break;
    }
    default:
      break;
  }
}

// The press ends in any case, but clicks only if the control still has the focus and takes input.
// The focus has to be checked because a request from the model moves it inside ShownWindow,
// without focusOn clearing the press.
void OperatorInput::keyUp(Key key) {
  if (key != Key::Space || !pressedSet_ || pressedByMouse_) return;
  const ControlId id = pressed_;
  pressedSet_ = false;
  if (!shown_.hasFocus(id) || !shown_.takesInput(id)) return;
  model_.click(id);
  done();
}

}  // namespace kinexa::headless
