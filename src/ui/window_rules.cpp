#include "ui/window_rules.h"

#include <algorithm>
#include <utility>

#include "ui/window_layout.h"

namespace kinexa {

namespace {

int indexOf(ControlId id) {
  return static_cast<int>(id);
}

ControlId idAt(std::size_t index) {
  return static_cast<ControlId>(index);
}

bool isRoot(const WindowModel& w, ControlId id) {
  return w.spec(id).parent == id || w.spec(id).kind == ControlKind::Form;
}

// The kinds of control the keyboard can give the focus to.
bool takesFocus(const ControlSpec& spec, const ControlState& state) {
  switch (spec.kind) {
    case ControlKind::Edit:
    case ControlKind::Memo:
      return !spec.look.readOnly;
    case ControlKind::RadioGroup:
      return !state.items.empty();
    case ControlKind::Button:
    case ControlKind::BitBtn:
    case ControlKind::CheckBox:
    case ControlKind::ComboBox:
    case ControlKind::PageControl:
    case ControlKind::ScrollBar:
      return true;
    default:
      return false;
  }
}

// A control in a disabled box takes no input, as the toolkits have it.
bool enabledWithItsBoxes(const WindowModel& w, ControlId id) {
  for (ControlId at = id;; at = w.spec(at).parent) {
    if (!w.state(at).enabled) return false;
    if (isRoot(w, at)) return true;
  }
}

bool isTabStop(const WindowModel& w, ControlId id) {
  return takesFocus(w.spec(id), w.state(id)) && !w.behindCover(id) && w.onShow(id) &&
         enabledWithItsBoxes(w, id);
}

// The tab sheets of a page control whose tabs show, in design order.
std::vector<ControlId> shownSheets(const WindowModel& w, ControlId pages) {
  std::vector<ControlId> sheets;
  for (std::size_t i = 0; i < w.controlCount(); ++i) {
    const ControlSpec& spec = w.spec(idAt(i));
    if (spec.kind == ControlKind::TabSheet && spec.parent == pages && tabShows(w, spec.id))
      sheets.push_back(spec.id);
  }
  return sheets;
}

}  // namespace

const WindowLook& windowLook() {
  static const WindowLook look = {
      .width = 784,
      .height = 562,
      .fontFamilies = {"Tahoma", "DejaVu Sans", "Liberation Sans", "Sans Serif"},
      .monospaceFamilies = {"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Monospace"},
      .fontPixels = 11,
      .bold = true,
      .textColor = 0x000080,
      .pictureBackground = kPictureBackground,
      .dropDownItems = 16,
  };
  return look;
}

bool tabShows(const WindowModel& w, ControlId sheet) {
  return w.spec(sheet).kind == ControlKind::TabSheet && w.state(sheet).tabVisible &&
         w.state(sheet).visible;
}

Geometry sheetArea(const WindowModel& w, ControlId sheet) {
  return w.state(sheet).geometry;
}

namespace {

// Every control in the order the keyboard meets it: a box's own controls right after the box,
// in design order, before the box's next sibling, as the Windows dialog manager walks nested
// control parents. So Tab goes from a page control's tabs into the page on show, and on to what
// follows the page control only after that page's last control.
std::vector<ControlId> keyboardWalk(const WindowModel& w) {
  const std::size_t count = w.controlCount();
  std::vector<std::vector<std::size_t>> children(count);
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < count; ++i) {
    const ControlId id = idAt(i);
    if (isRoot(w, id))
      roots.push_back(i);
    else
      children[static_cast<std::size_t>(indexOf(w.spec(id).parent))].push_back(i);
  }
  std::vector<ControlId> walk;
  walk.reserve(count);
  // Depth first without recursion; each entry is a list of siblings and the next one to visit.
  std::vector<std::pair<const std::vector<std::size_t>*, std::size_t>> stack{{&roots, 0}};
  while (!stack.empty()) {
    auto& [siblings, next] = stack.back();
    if (next == siblings->size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t i = (*siblings)[next++];
    walk.push_back(idAt(i));
    if (!children[i].empty()) stack.push_back({&children[i], 0});
  }
  return walk;
}

}  // namespace

std::vector<ControlId> tabOrder(const WindowModel& w) {
  std::vector<ControlId> order;
  for (ControlId id : keyboardWalk(w))
    if (isTabStop(w, id)) order.push_back(id);
  return order;
}

ControlId nextTabStop(const WindowModel& w, ControlId from, bool backwards) {
  const std::vector<ControlId> order = tabOrder(w);
  if (order.empty()) return from;
  const auto at = std::find(order.begin(), order.end(), from);
  if (at != order.end()) {
    const std::size_t i = static_cast<std::size_t>(at - order.begin());
    const std::size_t n = order.size();
    return order[backwards ? (i + n - 1) % n : (i + 1) % n];
  }
  // From a control that takes no focus: the next stop in the keyboard's order on that side.
  const std::vector<ControlId> walk = keyboardWalk(w);
  std::vector<std::size_t> place(walk.size());
  for (std::size_t i = 0; i < walk.size(); ++i)
    place[static_cast<std::size_t>(indexOf(walk[i]))] = i;
  const auto placeOf = [&place](ControlId id) {
    return place[static_cast<std::size_t>(indexOf(id))];
  };
  if (backwards) {
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (placeOf(*it) < placeOf(from)) return *it;
    return order.back();
  }
  for (ControlId id : order)
    if (placeOf(id) > placeOf(from)) return id;
  return order.front();
}

ControlId pageAfter(const WindowModel& w, ControlId pages, bool backwards) {
  const std::vector<ControlId> sheets = shownSheets(w, pages);
  if (sheets.empty()) return pages;
  ControlId onShow{};
  const auto at =
      w.sheetOnShow(pages, onShow) ? std::find(sheets.begin(), sheets.end(), onShow) : sheets.end();
  if (at == sheets.end()) return backwards ? sheets.back() : sheets.front();
  const std::size_t i = static_cast<std::size_t>(at - sheets.begin());
  const std::size_t n = sheets.size();
  return sheets[backwards ? (i + n - 1) % n : (i + 1) % n];
}

ControlId pageControlFor(const WindowModel& w, ControlId focused) {
  for (ControlId at = focused;; at = w.spec(at).parent) {
    if (w.spec(at).kind == ControlKind::PageControl) return at;
    if (isRoot(w, at)) break;
  }
  for (std::size_t i = 0; i < w.controlCount(); ++i)
    if (w.spec(idAt(i)).kind == ControlKind::PageControl) return idAt(i);
  return focused;
}

bool withinReach(const WindowModel& w, ControlId id) {
  for (ControlId at = id;; at = w.spec(at).parent) {
    if (!w.state(at).visible) return false;
    if (w.spec(at).kind == ControlKind::TabSheet && !w.state(at).tabVisible) return false;
    if (isRoot(w, at)) return true;
  }
}

char forwardedKey(const KeyInput& key) {
  switch (key.key) {
    case KeyInput::Key::Char:
      return key.ch;
    case KeyInput::Key::Enter:
      return '\r';
    case KeyInput::Key::Space:
      return ' ';
    case KeyInput::Key::Escape:
      return '\x1B';
    default:
      return 0;
  }
}

KeyAction keyAction(const WindowModel& w, ControlId focused, const KeyInput& key) {
  // Alt with a key is the toolkit's (mnemonics, the system menu, Alt+F4).
  if (key.alt) return KeyAction::None;
  if (key.key == KeyInput::Key::Tab) {
    // The pages lie behind a cover that shows: Ctrl+Tab does nothing there.
    if (key.ctrl)
      return w.covered() ? KeyAction::None
                         : (key.shift ? KeyAction::PreviousPage : KeyAction::NextPage);
    return key.shift ? KeyAction::FocusPrevious : KeyAction::FocusNext;
  }
  if (key.key == KeyInput::Key::Enter && w.covered() && !key.ctrl) return KeyAction::ClickDefault;
  if (key.key == KeyInput::Key::Other) return KeyAction::None;
  if (key.ctrl && key.key != KeyInput::Key::Char) return KeyAction::None;
  // Only a control that takes typed text hears keys; Enter and Space on a button are the
  // toolkit's (Space clicks on release, Enter nothing), so no key presses "Set" or jogs.
  if (textCommitOf(w.spec(focused)) == TextCommit::None || !w.reachable(focused))
    return KeyAction::None;
  return forwardedKey(key) != 0 ? KeyAction::Forward : KeyAction::None;
}

ScrollSteps scrollSteps(const WindowModel&, ControlId) {
  // One position is one 60-second window of the diagram; the designed window's scroll bar
  // steps one position both for its arrows and for its trough.
  return {1, 1};
}

bool typedTextCounts(const WindowModel& w, ControlId id, const std::string& text) {
  if (textCommitOf(w.spec(id)) == TextCommit::None) return false;
  return w.state(id).caption != text;
}

}  // namespace kinexa
