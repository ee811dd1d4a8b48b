#include "ui/window_rules.h"

namespace kinexa {

const WindowLook& windowLook() {
  static const WindowLook look{784,
                               562,
                               {"Tahoma", "DejaVu Sans", "Liberation Sans", "Sans Serif"},
                               {"Courier New", "DejaVu Sans Mono", "Liberation Mono", "Monospace"},
                               11,
                               true,
                               0x000080,
                               kPictureBackground,
                               16};
  return look;
}

bool tabShows(const WindowModel& w, ControlId sheet) {
  return w.state(sheet).tabVisible && w.state(sheet).visible;
}

Geometry sheetArea(const WindowModel& w, ControlId sheet) {
  return w.state(sheet).geometry;
}

std::vector<ControlId> tabOrder(const WindowModel&) {
  return {};
}

ControlId nextTabStop(const WindowModel&, ControlId from, bool) {
  return from;
}

ControlId pageAfter(const WindowModel&, ControlId pages, bool) {
  return pages;
}

KeyAction keyAction(const WindowModel&, ControlId, const KeyInput&) {
  return KeyAction::None;
}

ScrollSteps scrollSteps(const WindowModel&, ControlId) {
  return {};
}

bool typedTextCounts(const WindowModel& w, ControlId id, const std::string& text) {
  return w.state(id).caption != text;
}

}  // namespace kinexa
