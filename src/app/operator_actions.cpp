#include "app/operator_actions.h"

#include "link/requests.h"
#include "params/write_handlers.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr C kDelayLists[] = {C::ComboBox20, C::ComboBox21, C::ComboBox22, C::ComboBox23,
                             C::ComboBox24};
constexpr C kCycleEntries[] = {C::Memo51, C::Memo75, C::Memo84, C::Memo86, C::Memo88};
constexpr C kCycleSetButtons[] = {C::Button46, C::Button47, C::Button48, C::Button49, C::Button50};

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
  return C::None;
}

bool validRow(int n) {
  return n >= 1 && n <= kCycleRows;
}

}  // namespace

bool dismissStartPanel(Kinexa& k) {
  k.window.click(kStartPanelButton);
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
      // Each list sends the whole field; the last one, with every bit in place, is sent.
      for (std::size_t bit = 0; bit < control.lists.size(); ++bit)
        w.choose(control.lists[bit], static_cast<int>((value >> bit) & 1));
      return true;
  }
  return false;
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
  if (!validRow(n) || !usable(k.window, kDelayLists[n - 1])) return false;
  k.window.choose(kDelayLists[n - 1], item);
  return true;
}

void switchCycleProgram(Kinexa& k, bool on) {
  switchCycle(k, on);
}

}  // namespace kinexa
