#include "frontend/headless/headless_window.h"

#include "frontend/headless/window_render.h"

namespace kinexa::headless {

HeadlessWindow::HeadlessWindow(Kinexa& k)
    : k_(k), host_(k), shown_(k.window), input_(k.window, shown_, [this] { acted(); }) {}

void HeadlessWindow::start(const HostStart& how) {
  host_.start(how);
  copyRevisions();
}

void HeadlessWindow::acted() {
  if (host_.closed()) return;
  // Alt+F4 closes the window at once, as its close box does.
  if (input_.closeAsked()) {
    close();
    return;
  }
  host_.afterOperatorAction();
  copyRevisions();
}

void HeadlessWindow::copyRevisions() {
  // A focus request that took the focus off a held button loses its hold, as a toolkit's
  // focus change does; what that changes is copied too.
  for (int round = 0; round < 4 && shown_.copyRevisions(); ++round) {
    k_.window.holdLost();
    host_.afterOperatorAction();
  }
}

void HeadlessWindow::runFor(int ms) {
  const std::int64_t end = k_.clock.nowUs() + static_cast<std::int64_t>(ms) * 1000;
  for (;;) {
    const int wait = host_.msUntilTick();
    const std::int64_t now = k_.clock.nowUs();
    if (wait < 0 || now + static_cast<std::int64_t>(wait) * 1000 > end) {
      k_.clock.sleepUntilUs(end);
      return;
    }
    k_.clock.sleepUntilUs(now + static_cast<std::int64_t>(wait) * 1000);
    host_.tick();
    copyRevisions();
  }
}

const Status& HeadlessWindow::close() {
  const Status& result = host_.close();
  copyRevisions();
  return result;
}

Picture HeadlessWindow::picture() const {
  return renderWindow(shown_, input_);
}

Picture HeadlessWindow::pictureOf(ControlId id) const {
  return renderControl(shown_, input_, id);
}

}  // namespace kinexa::headless
