/*
 * Runs the main window for a front end, around one Kinexa object whose window state and clock it
 * reads. Until start has run, ticks and schedule updates do nothing, and after close they do
 * nothing again. In between, the schedule is matched to Timer1 after start and after each operator
 * action, while a tick matches it once more at its own end. Closing runs once, and later calls
 * return the kept result.
 */
#include "ui/window_host.h"

#include "app/main_window.h"
#include "app/operator_actions.h"
#include "files/file_handlers.h"
#include "state/control_ids.h"
#include "state/kinexa.h"

namespace kinexa {

WindowHost::WindowHost(Kinexa& k) : k_(k) {}

void WindowHost::start(const HostStart& how) {
  if (started_) return;
  started_ = true;
  createMainWindow(k_);
  if (how.desktopWindow) coverWithStartPanel(k_.window);
  if (!how.startFile.empty() && viewParameterFile(k_, how.startFile)) {
    showPage(k_, MainPage::MotorParameters);
    startFileShown_ = true;
  }
  followTimer();
}

void WindowHost::afterOperatorAction() {
  followTimer();
}

int WindowHost::msUntilTick() const {
  if (closed_) return -1;
  return msUntilDue(schedule_, k_.clock.nowUs());
}

// The flag makes a tick called from within timerTick return at once, so ticks never nest.
void WindowHost::tick() {
  if (closed_ || ticking_ || !started_) return;
  ticking_ = true;
  timerTick(k_);
  const ControlState& after = k_.window.state(ControlId::Timer1);
  tickDone(schedule_, after.enabled, after.interval, k_.clock.nowUs());
  ticking_ = false;
}

// The error is cleared before closing, so closingMessage reports only what closeMainWindow left
// there.
const Status& WindowHost::close() {
  if (closed_) return closeResult_;
  closed_ = true;
  schedule_ = {};
  k_.settingsError.clear();
  closeResult_ = closeMainWindow(k_);
  return closeResult_;
}

std::string WindowHost::closingMessage() const {
  if (!closed_ || k_.settingsError.empty()) return {};
  return "cannot save the settings to " + k_.settingsPath + ": " + k_.settingsError;
}

void WindowHost::followTimer() {
  // A tick's own changes of Timer1 are taken at its end (tickDone).
  if (closed_ || ticking_ || !started_) return;
  const ControlState& timer = k_.window.state(ControlId::Timer1);
  kinexa::followTimer(schedule_, timer.enabled, timer.interval, k_.clock.nowUs());
}

void WindowHost::sayStartFileProblem() {}

}  // namespace kinexa
