/*
 * Holds the state of the window's controls and runs the handlers bound to them, without drawing
 * anything. Setters called by the program compare first and raise a control's revision only for a
 * real change, while operator input such as click, choose or typeText first passes reachable. Both
 * ways end in the same state, and some setters fire handlers too. Held buttons are tracked across
 * all of this, so that a hold also ends when its button is disabled, goes off show or is covered.
 */
#include "ui/window_model.h"

#include <algorithm>
#include <utility>

namespace kinexa {

namespace {

int indexOf(ControlId id) {
  return static_cast<int>(id);
}

// Null gives no items, but an empty string gives one empty item, and a closing line feed adds an
// empty last one: "a\n" becomes "a" and "".
std::vector<std::string> splitItems(const char* items) {
  std::vector<std::string> result;
  if (items == nullptr) return result;
  std::string current;
  for (const char* p = items; *p != '\0'; ++p) {
    if (*p == '\n') {
      result.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  result.push_back(current);
  return result;
}

}  // namespace

// The four vectors run in parallel and are indexed by the number of the control id, so the design
// must list its controls in id order. States are filled directly here: no revision is raised and
// no handler fires.
WindowModel::WindowModel(std::span<const ControlSpec> design)
    : specs_(design.begin(), design.end()),
      states_(design.size()),
      bindings_(design.size()),
      pictures_(design.size()) {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    const ControlSpec& spec = specs_[i];
    ControlState& state = states_[i];
    state.geometry = spec.geometry;
    state.visible = spec.visible;
    state.enabled = spec.enabled;
    state.interval = spec.interval;
    state.items = splitItems(spec.items);
    if (spec.kind == ControlKind::PageControl) {
      state.itemIndex = spec.itemIndex;  // its pages are child controls, not items
    } else if (spec.itemIndex >= 0 && spec.itemIndex < static_cast<int>(state.items.size())) {
      state.itemIndex = spec.itemIndex;
      // A caption given in the design replaces this one further down.
      if (spec.kind == ControlKind::ComboBox) state.caption = state.items[spec.itemIndex];
    }
    if (spec.kind == ControlKind::StatusBar) {
      // The design caption lists the panel widths ("150,450"); every panel starts empty.
      const std::string widths = spec.caption == nullptr ? "" : spec.caption;
      std::size_t panels = widths.empty() ? 0 : 1;
      // One panel more than there are commas: "150,450" gives two, an empty caption none.
      for (char c : widths) panels += c == ',' ? 1 : 0;
      state.panels.assign(panels, "");
    } else if (spec.caption != nullptr) {
      state.caption = spec.caption;
    }
  }
}

// The index -1 stands for no selection and is accepted for every kind.
bool WindowModel::indexInRange(ControlId id, int index) const {
  // A page control's pages are its child controls, not items.
  if (spec(id).kind == ControlKind::PageControl) return index >= -1;
  return index >= -1 && index < static_cast<int>(state(id).items.size());
}

const ControlSpec& WindowModel::spec(ControlId id) const {
  return specs_.at(indexOf(id));
}
const ControlState& WindowModel::state(ControlId id) const {
  return states_.at(indexOf(id));
}
// Each call counts as a change, even if the caller then writes the same value; that is why setters
// compare before they call it. An id beyond the design throws from at().
ControlState& WindowModel::mutableState(ControlId id) {
  ControlState& state = states_.at(indexOf(id));
  ++state.revision;
  return state;
}

bool WindowModel::findByName(const std::string& name, ControlId& id) const {
  for (const ControlSpec& spec : specs_) {
    if (name == spec.name) {
      id = spec.id;
      return true;
    }
  }
  return false;
}

void WindowModel::setCaption(ControlId id, const std::string& text) {
  if (state(id).caption != text) mutableState(id).caption = text;
}

void WindowModel::setEnabled(ControlId id, bool enabled) {
  if (state(id).enabled == enabled) return;
  // The state changes before the hold ends, so the mouseUp handler already finds the control
  // disabled.
  mutableState(id).enabled = enabled;
  // A disabled button reports no release: its hold ends here.
  if (!enabled && holds(id)) endHold(id);
}

void WindowModel::setVisible(ControlId id, bool visible) {
  if (state(id).visible == visible) return;
  mutableState(id).visible = visible;
  if (!visible) endHoldOffShow();
  if (hasCover_ && id == cover_ && visible) coverShown();
}

void WindowModel::setCover(ControlId cover, ControlId defaultControl) {
  cover_ = cover;
  coverDefault_ = defaultControl;
  hasCover_ = true;
  // A cover that is already visible takes effect now; one shown later does so through setVisible.
  if (covered()) coverShown();
}

// The loop walks a copy because endHold erases from held_ and handlers may change it further.
void WindowModel::coverShown() {
  // Whatever was held lies behind the cover now; the keyboard goes to its default control.
  for (const ControlId id : std::vector<ControlId>(held_))
    if (!inside(id, cover_)) endHold(id);
  setFocus(coverDefault_);
}

bool WindowModel::covered() const {
  return hasCover_ && state(cover_).visible;
}

// A control counts as inside itself, and a root is recognised by being its own parent.
bool WindowModel::inside(ControlId id, ControlId ancestor) const {
  // The design's parents form a tree; the bound keeps a damaged one from looping.
  ControlId at = id;
  for (std::size_t steps = 0; steps <= specs_.size(); ++steps) {
    if (at == ancestor) return true;
    const ControlId parent = spec(at).parent;
    if (parent == at) return false;
    at = parent;
  }
  return false;
}

// Every control on the way up must be visible, and every tab sheet passed must be the one its page
// control has on show. A button on page 2 is therefore off show while page 1 is chosen, though its
// own visible flag is still set.
bool WindowModel::onShow(ControlId id) const {
  ControlId at = id;
  for (std::size_t steps = 0; steps <= specs_.size(); ++steps) {
    if (!state(at).visible) return false;
    const ControlId parent = spec(at).parent;
    if (parent == at) return true;
    if (spec(at).kind == ControlKind::TabSheet && spec(parent).kind == ControlKind::PageControl) {
      ControlId sheet{};
      if (!sheetOnShow(parent, sheet) || sheet != at) return false;
    }
    at = parent;
  }
  return true;
}

void WindowModel::endHoldOffShow() {
  // A button that no longer shows (hidden, in a hidden box, on a page gone off show) reports no
  // release: its hold ends here.
  for (const ControlId id : std::vector<ControlId>(held_))
    if (!onShow(id)) endHold(id);
}

bool WindowModel::holds(ControlId id) const {
  return std::find(held_.begin(), held_.end(), id) != held_.end();
}

// The hold is erased before the handler fires, so a handler that disables or hides its own button
// finds no hold left and mouseUp fires once per hold.
void WindowModel::endHold(ControlId id) {
  const auto at = std::find(held_.begin(), held_.end(), id);
  if (at == held_.end()) return;
  held_.erase(at);
  fire(bindings_[indexOf(id)].mouseUp);
}

bool WindowModel::behindCover(ControlId id) const {
  return covered() && !inside(id, cover_);
}

// Under a cover, controls outside it that sit directly on a form show as disabled, while deeper
// ones keep their own flag and follow their container. Timers are exempt, so the cover does not
// stop them.
bool WindowModel::shownEnabled(ControlId id) const {
  if (!state(id).enabled) return false;
  if (!covered() || inside(id, cover_) || spec(id).kind == ControlKind::Timer) return true;
  const ControlId parent = spec(id).parent;
  return parent == id || spec(parent).kind != ControlKind::Form;
}

bool WindowModel::reachable(ControlId id) const {
  return state(id).enabled && state(id).visible && !behindCover(id);
}

// A page control's index counts the tabs shown, as the window library of the design numbers
// them: hiding or showing other tabs renumbers the page on show, which stays the same page.
void WindowModel::setTabVisible(ControlId id, bool visible) {
  if (state(id).tabVisible == visible) return;
  const ControlId pages = spec(id).parent;
  const bool onPageControl =
      spec(id).kind == ControlKind::TabSheet && spec(pages).kind == ControlKind::PageControl;
  // The sheet on show is looked up before the change, because afterwards the same index may mean
  // another sheet. With A, B and C shown and C chosen at 2, hiding A moves the index to 1 and C
  // stays. If the chosen sheet itself is hidden, the index is left alone, so hiding B at 1 brings
  // C on show.
  const int active = onPageControl ? sheetOfShownIndex(pages, state(pages).itemIndex) : -1;
  mutableState(id).tabVisible = visible;
  if (active >= 0 && tabShown(specs_[active].id)) {
    const int index = shownIndexOfSheet(pages, active);
    if (state(pages).itemIndex != index) mutableState(pages).itemIndex = index;
  }
  // Hiding the chosen sheet can put a held button off show without any index change, so holds are
  // checked in either case.
  endHoldOffShow();
}

// Returns false and leaves sheet untouched when the index is -1 or beyond the shown tabs.
bool WindowModel::sheetOnShow(ControlId pages, ControlId& sheet) const {
  const int index = sheetOfShownIndex(pages, state(pages).itemIndex);
  if (index < 0) return false;
  sheet = specs_[index].id;
  return true;
}

int WindowModel::pageIndexOf(ControlId sheet) const {
  if (spec(sheet).kind != ControlKind::TabSheet || !tabShown(sheet)) return -1;
  return shownIndexOfSheet(spec(sheet).parent, indexOf(sheet));
}

bool WindowModel::tabShown(ControlId sheet) const {
  return state(sheet).tabVisible && state(sheet).visible;
}

// Counts shown down over the visible tabs and returns a position in specs_, not a tab index. With
// A hidden and B and C shown, 1 finds C; a negative or too large index gives -1.
int WindowModel::sheetOfShownIndex(ControlId pages, int shown) const {
  for (std::size_t i = 0; i < specs_.size() && shown >= 0; ++i) {
    const ControlSpec& s = specs_[i];
    if (s.kind != ControlKind::TabSheet || s.parent != pages || !tabShown(s.id)) continue;
    if (shown-- == 0) return static_cast<int>(i);
  }
  return -1;
}

// The reverse of sheetOfShownIndex: the number of shown tabs of the same page control that come
// before this sheet.
int WindowModel::shownIndexOfSheet(ControlId pages, int sheet) const {
  int shown = 0;
  for (int i = 0; i < sheet; ++i) {
    const ControlSpec& s = specs_[i];
    if (s.kind == ControlKind::TabSheet && s.parent == pages && tabShown(s.id)) ++shown;
  }
  return shown;
}

// A selection still in range keeps its index, even if that item now reads differently; otherwise
// it becomes -1. The caption stays as it was and no handler fires.
void WindowModel::setItems(ControlId id, std::vector<std::string> items) {
  ControlState& state = mutableState(id);
  state.items = std::move(items);
  if (state.itemIndex >= static_cast<int>(state.items.size())) state.itemIndex = -1;
}

// The program's way to select: an index out of range clears the selection, and an unchanged one
// does nothing. A radio group fires click here, but a combo box or page control fires no change
// event, unlike in choose.
void WindowModel::setItemIndex(ControlId id, int index) {
  if (!indexInRange(id, index)) index = -1;
  if (state(id).itemIndex == index) return;
  ControlState& state = mutableState(id);
  state.itemIndex = index;
  const ControlKind kind = spec(id).kind;
  if (kind == ControlKind::ComboBox) {
    state.caption = index >= 0 ? state.items[index] : std::string();
  } else if (kind == ControlKind::RadioGroup) {
    fire(bindings_[indexOf(id)].click);
  } else if (kind == ControlKind::PageControl) {
    endHoldOffShow();
  }
}

// Click fires for a change made by the program as well, so a handler that sets its own box again
// ends there, as the value is then equal.
void WindowModel::setChecked(ControlId id, bool checked) {
  if (state(id).checked == checked) return;
  mutableState(id).checked = checked;
  fire(bindings_[indexOf(id)].click);
}

void WindowModel::setPosition(ControlId id, int position) {
  // std::clamp needs minimum not above maximum, which setRange keeps by raising the maximum.
  position = std::clamp(position, state(id).minimum, state(id).maximum);
  if (state(id).position == position) return;
  mutableState(id).position = position;
  fire(bindings_[indexOf(id)].change);
}

void WindowModel::setRange(ControlId id, int minimum, int maximum) {
  if (maximum < minimum) maximum = minimum;
  if (state(id).minimum == minimum && state(id).maximum == maximum) return;
  ControlState& state = mutableState(id);
  state.minimum = minimum;
  state.maximum = maximum;
  // Like the window library, a position outside the new range is moved into it.
  const int inside = std::clamp(state.position, minimum, maximum);
  // The new range is stored first because setPosition clamps to it. A position of 80 in 0 to 100
  // becomes 50 when the range shrinks to 0 to 50, and the change handler fires.
  if (inside != state.position) setPosition(id, inside);
}

void WindowModel::setPanelText(ControlId id, int panel, const std::string& text) {
  if (panel < 0 || panel >= static_cast<int>(state(id).panels.size())) return;
  if (state(id).panels[panel] != text) mutableState(id).panels[panel] = text;
}

const std::string& WindowModel::panelText(ControlId id, int panel) const {
  const ControlState& s = state(id);
  // The result is a reference, so a panel that does not exist is answered with a member that
  // outlives the call.
  if (panel < 0 || panel >= static_cast<int>(s.panels.size())) return noText_;
  return s.panels[panel];
}

void WindowModel::setGeometry(ControlId id, const Geometry& g) {
  const Geometry& old = state(id).geometry;
  if (old.left != g.left || old.top != g.top || old.width != g.width || old.height != g.height)
    mutableState(id).geometry = g;
}

void WindowModel::setHint(ControlId id, const std::string& hint) {
  if (state(id).hint != hint) mutableState(id).hint = hint;
}

void WindowModel::setTimer(ControlId id, bool enabled, int intervalMs) {
  if (state(id).enabled == enabled && state(id).interval == intervalMs) return;
  ControlState& state = mutableState(id);
  state.enabled = enabled;
  state.interval = intervalMs;
}

void WindowModel::setTimerInterval(ControlId id, int intervalMs) {
  setTimer(id, state(id).enabled, intervalMs);
}

// The counter rises on each call, so a repeated request for the control that already has the focus
// can still be told from the last one.
void WindowModel::setFocus(ControlId id) {
  ++mutableState(id).focusRequests;
  focused_ = id;
  focusRequested_ = true;
}

void WindowModel::showLastLine(ControlId id) {
  ++mutableState(id).lastLineRequests;
}

const Picture& WindowModel::picture(ControlId id) const {
  return pictures_.at(indexOf(id));
}

// The revision rises when the reference is handed out, not when something is drawn. Call this
// again for each new drawing instead of keeping the reference, or the change goes uncounted.
Picture& WindowModel::drawPicture(ControlId id) {
  mutableState(id);  // bumps the revision
  return pictures_.at(indexOf(id));
}

void WindowModel::click(ControlId id) {
  if (!reachable(id)) return;
  if (spec(id).kind == ControlKind::CheckBox) {
    setChecked(id, !state(id).checked);  // fires the click handler itself
    return;
  }
  fire(bindings_[indexOf(id)].click);
}

// The operator's way to select. A radio group goes through setItemIndex and fires click only when
// the index changes; other kinds ignore an index out of range and fire change even when the same
// item is chosen again.
void WindowModel::choose(ControlId id, int index) {
  if (!reachable(id)) return;
  if (spec(id).kind == ControlKind::RadioGroup) {
    setItemIndex(id, index);
    return;
  }
  if (!indexInRange(id, index)) return;
  ControlState& state = mutableState(id);
  state.itemIndex = index;
  if (spec(id).kind == ControlKind::ComboBox)
    state.caption = index >= 0 ? state.items[index] : std::string();
  if (spec(id).kind == ControlKind::PageControl) endHoldOffShow();
  fire(bindings_[indexOf(id)].change);
}

void WindowModel::typeText(ControlId id, const std::string& text) {
  if (!reachable(id)) return;
  ControlState& state = mutableState(id);
  // An entry field takes no more characters than it allows, as typing or pasting into it
  // does: the rest of the text is dropped.
  const int maxLength = spec(id).look.maxLength;
  // A limit of 0 or less means no limit. With a limit of 5, "123456" is stored as "12345"; the
  // count is in bytes of the string.
  state.caption = maxLength > 0 ? text.substr(0, static_cast<std::size_t>(maxLength)) : text;
  if (spec(id).kind == ControlKind::ComboBox) {
    // Typed text selects the item it spells out exactly, or none.
    state.itemIndex = -1;
    // The search does not stop at the first match, so among equal items the last one is selected.
    for (std::size_t i = 0; i < state.items.size(); ++i)
      if (state.items[i] == text) state.itemIndex = static_cast<int>(i);
  }
  fire(bindings_[indexOf(id)].change);
}

void WindowModel::scroll(ControlId id, int position) {
  if (reachable(id)) setPosition(id, position);
}

void WindowModel::mouseDown(ControlId id) {
  if (!reachable(id)) return;
  // A second press without a release adds no second entry, so one release ends the hold, though
  // the handler fires for both presses.
  if (!holds(id)) held_.push_back(id);
  fire(bindings_[indexOf(id)].mouseDown);
}

// A held control gets its release even if it is no longer reachable, so that what mouseDown began
// is ended. Without a hold, the release counts only for a reachable control.
void WindowModel::mouseUp(ControlId id) {
  if (holds(id)) {
    endHold(id);
  } else if (reachable(id)) {
    fire(bindings_[indexOf(id)].mouseUp);
  }
}

// Ends the newest hold first and reads held_ afresh each round, since handlers may change the
// list.
void WindowModel::holdLost() {
  while (!held_.empty()) endHold(held_.back());
}

// Behind the cover the result is 0 and the key is dropped. A disabled control only skips its
// handler, and the key is returned.
char WindowModel::keyPress(ControlId id, char key) {
  // No key reaches a control behind the cover.
  if (behindCover(id)) return 0;
  const KeyHandler& handler = bindings_[indexOf(id)].key;
  if (handler && state(id).enabled) handler(key);
  return key;
}

// A control has one handler per event, so binding again replaces the earlier one.
void WindowModel::bind(ControlId id, ControlEvent event, Handler handler) {
  Bindings& b = bindings_.at(indexOf(id));
  switch (event) {
    case ControlEvent::Click:
      b.click = std::move(handler);
      break;
    case ControlEvent::Change:
      b.change = std::move(handler);
      break;
    case ControlEvent::MouseDown:
      b.mouseDown = std::move(handler);
      break;
    case ControlEvent::MouseUp:
      b.mouseUp = std::move(handler);
      break;
  }
}

void WindowModel::bindKey(ControlId id, KeyHandler handler) {
  bindings_.at(indexOf(id)).key = std::move(handler);
}

}  // namespace kinexa
