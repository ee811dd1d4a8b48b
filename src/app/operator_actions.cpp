#include "app/operator_actions.h"

#include <bit>

#include "link/requests.h"
#include "params/write_handlers.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

// This table and the two below are indexed by row number minus 1 and must keep the same order: row
// 1 is ComboBox20, Memo51 and Button46.
constexpr C kDelayLists[] = {C::ComboBox20, C::ComboBox21, C::ComboBox22, C::ComboBox23,
                             C::ComboBox24};
constexpr C kCycleEntries[] = {C::Memo51, C::Memo75, C::Memo84, C::Memo86, C::Memo88};
constexpr C kCycleSetButtons[] = {C::Button46, C::Button47, C::Button48, C::Button49, C::Button50};

// None is tested first, so state() is not asked about an id that stands for no control.
bool usable(const WindowModel& w, ControlId id) {
  return id != C::None && w.state(id).enabled && w.state(id).visible;
}

ControlId groupControl(ModeGroup group) {
  switch (group) {
    case ModeGroup::DriveMode:
      return kDriveModeGroup;
    case ModeGroup::Direction:
      return kDirectionGroup;
    case ModeGroup::PositioningType:
      return kPositioningGroup;
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return C::None;
}

// Whether the operator can change the control: it is enabled, and it and every control
// above it are visible, with no tab on the way hidden.
bool reachable(const WindowModel& w, ControlId id) {
  if (!w.state(id).enabled) return false;
  for (;;) {
    const ControlSpec& spec = w.spec(id);
    const ControlState& state = w.state(id);
    if (!state.visible || (spec.kind == ControlKind::TabSheet && !state.tabVisible)) return false;
    if (spec.parent == id || spec.kind == ControlKind::Form) return true;
    id = spec.parent;
  }
}

// Guards the n - 1 indexing of the row tables: rows count from 1, and row 0 would become index -1.
bool validRow(int n) {
  return n >= 1 && n <= kCycleRows;
}

}  // namespace

bool dismissStartPanel(Kinexa& k) {
  k.window.click(kStartPanelButton);
  // The panel's state after the click decides, so a panel that was already hidden also gives true.
  return !k.window.state(kStartPanel).visible;
}

bool showPage(Kinexa& k, MainPage page) {
  const ControlId sheet = kMainPageSheets[static_cast<int>(page)];
  WindowModel& w = k.window;
  // The page control's index counts the tabs shown: the window model knows the page's.
  const int index = w.pageIndexOf(sheet);
  if (index < 0) return false;
  w.choose(kMainPageControl, index);
  return usable(w, kMainPageControl);
}

bool canPress(const Kinexa& k, LinkPhase request) {
  const ControlId button = requestButton(request);
  return button != C::None && k.window.state(button).enabled;
}

bool pressButton(Kinexa& k, LinkPhase request) {
  const ControlId button = requestButton(request);
  if (button == C::None) return false;
  const bool taken = usable(k.window, button);
  k.window.click(button);
  return taken;
}

// The result depends on the "Set" button alone; the text is not checked here.
bool setSetPoint(Kinexa& k, const std::string& text) {
  const bool taken = usable(k.window, kSetPointButton);
  k.window.typeText(kSetPointField, text);
  k.window.click(kSetPointButton);
  return taken;
}

int modeChoice(const Kinexa& k, ModeGroup group) {
  switch (group) {
    case ModeGroup::DriveMode:
      return k.input.driveMode;
    case ModeGroup::Direction:
      return k.input.direction;
    case ModeGroup::PositioningType:
      return k.input.positioningType;
  }
  return -1;
}

bool canChooseMode(const Kinexa& k, ModeGroup group) {
  return k.window.state(groupControl(group)).enabled;
}

bool chooseMode(Kinexa& k, ModeGroup group, int item) {
  const ControlId control = groupControl(group);
  const bool taken = usable(k.window, control);
  k.window.choose(control, item);
  return taken;
}

bool pressTerminalButton(Kinexa& k) {
  const bool taken = usable(k.window, kTerminalButton);
  k.window.click(kTerminalButton);
  return taken;
}

char typeTerminalKey(Kinexa& k, char key) {
  return k.window.keyPress(kTerminalKeyField, key);
}

bool setParameter(Kinexa& k, Family family, int number, long value) {
  ParameterControl control{};
  if (!findParameterControl(k, family, number, control)) return false;
  WindowModel& w = k.window;
  // Whether the control took the action is known before it, as for every other action: the
  // action itself may lock the control.
  const bool taken = usable(w, control.control);
  switch (control.kind) {
    case ParameterControl::Kind::SetButton:
      w.typeText(control.entry, std::to_string(value));
      w.click(control.control);
      return taken;
    case ParameterControl::Kind::List:
      w.choose(control.control, static_cast<int>(value));
      return taken;
    case ParameterControl::Kind::BitField:
      return setBitField(k, number, value).outcome == BitFieldChange::Outcome::Left;
  }
  return false;
}

BitFieldChange setBitField(Kinexa& k, int number, long value) {
  BitFieldChange change;
  ParameterControl control{};
  if (!findParameterControl(k, Family::G, number, control) ||
      control.kind != ParameterControl::Kind::BitField)
    return change;
  WindowModel& w = k.window;
  const std::vector<ControlId>& lists = control.lists;
  const auto wantedItem = [&](std::size_t bit) { return static_cast<int>((value >> bit) & 1); };
  // The value the window sends counts a list on item 1 as a set bit, any other as clear.
  for (std::size_t bit = 0; bit < lists.size(); ++bit) {
    if (w.state(lists[bit]).itemIndex == 1) change.held |= 1L << bit;
    if (!reachable(w, lists[bit])) change.lockedBits |= 1L << bit;
  }
  const long changing = (change.held ^ value) & ((1L << lists.size()) - 1);
  if (const long refused = changing & change.lockedBits; refused != 0) {
    change.outcome = BitFieldChange::Outcome::BitLocked;
    change.bit = std::countr_zero(static_cast<unsigned long>(refused));
    return change;
  }
  // The list whose choice sends the field: the last one that changes, or, when none does,
  // the first one the operator can change.
  int chosen = -1;
  for (std::size_t bit = 0; bit < lists.size(); ++bit) {
    const bool operable = ((change.lockedBits >> bit) & 1) == 0;
    if (operable && (((changing >> bit) & 1) != 0 || chosen < 0)) chosen = static_cast<int>(bit);
  }
  if (chosen < 0) return change;
  // Putting a list on an item from the program fires nothing; only the choice below sends.
  for (std::size_t bit = 0; bit < lists.size(); ++bit)
    if (static_cast<int>(bit) != chosen) w.setItemIndex(lists[bit], wantedItem(bit));
  w.choose(lists[static_cast<std::size_t>(chosen)], wantedItem(static_cast<std::size_t>(chosen)));
  change.outcome = BitFieldChange::Outcome::Left;
  return change;
}

bool setCyclePositionText(Kinexa& k, int n, const std::string& text) {
  if (!validRow(n)) return false;
  const ControlId entry = kCycleEntries[n - 1];
  const ControlId set = kCycleSetButtons[n - 1];
  const bool taken = usable(k.window, set);
  k.window.typeText(entry, text);
  k.window.click(set);
  return taken;
}

bool choosePort(Kinexa& k, int comPortIndex) {
  if (comPortIndex < 0 ||
      comPortIndex >= static_cast<int>(k.window.state(ControlId::ComboBox2).items.size()))
    return false;
  k.window.choose(ControlId::ComboBox2, comPortIndex);
  return k.settings.comPortIndex == comPortIndex;
}

bool chooseCycleDelayItem(Kinexa& k, int n, int item) {
  // The row test must come first, since the same condition indexes the table. An unusable list is
  // not touched at all.
  if (!validRow(n) || !usable(k.window, kDelayLists[n - 1])) return false;
  k.window.choose(kDelayLists[n - 1], item);
  return true;
}

void switchCycleProgram(Kinexa& k, bool on) {
  switchCycle(k, on);
}

}  // namespace kinexa
