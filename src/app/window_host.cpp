#include "app/window_host.h"

#include "app/main_window.h"
#include "app/operator_actions.h"
#include "files/file_handlers.h"
#include "state/control_ids.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

const std::string& statusLine(const Kinexa& k) {
  return k.window.panelText(ControlId::StatusBar1, 1);
}

}  // namespace

WindowHost::WindowHost(Kinexa& k) : k_(k) {}

void WindowHost::start(const HostStart& how) {
  if (started_ || closed_) return;
  started_ = true;
  createMainWindow(k_);
  // The file first: its page is brought on show as the operator would choose it, which the
  // start panel, once it covers the window, would refuse.
  if (!how.startFile.empty()) {
    const std::string before = statusLine(k_);
    if (viewParameterFile(k_, how.startFile)) {
      showPage(k_, MainPage::MotorParameters);
      startFileShown_ = true;
    }
    if (statusLine(k_) != before) startNote_ = statusLine(k_);
  }
  if (how.desktopWindow) coverWithStartPanel(k_.window);
  if (!startNote_.empty()) {
    startNoteBehindCover_ = k_.window.covered();
    if (!startNoteBehindCover_) startNoteUntilUs_ = k_.clock.nowUs() + kMessageShownUs;
  }
  followTimer();
}

void WindowHost::afterOperatorAction() {
  if (closed_ || !started_) return;
  if (startNoteBehindCover_ && !k_.window.covered()) {
    // The start panel has just gone: the operator sees the window for the first time.
    startNoteBehindCover_ = false;
    showMessage(k_, startNote_);
    startNoteUntilUs_ = k_.clock.nowUs() + kMessageShownUs;
  } else if (!startNoteBehindCover_) {
    // The operator acts on the window: what the action says has the status line now.
    startNoteUntilUs_ = 0;
  }
  followTimer();
}

int WindowHost::msUntilTick() const {
  if (closed_) return -1;
  return msUntilDue(schedule_, k_.clock.nowUs());
}

void WindowHost::tick() {
  // A dialog's event loop inside a tick may let the front end's timer fire: that runs nothing.
  if (closed_ || ticking_ || !started_) return;
  ticking_ = true;
  timerTick(k_);
  keepStartNote();
  const ControlState& after = k_.window.state(ControlId::Timer1);
  tickDone(schedule_, after.enabled, after.interval, k_.clock.nowUs());
  ticking_ = false;
}

void WindowHost::keepStartNote() {
  if (startNoteUntilUs_ == 0) return;
  if (k_.clock.nowUs() >= startNoteUntilUs_) {
    startNoteUntilUs_ = 0;
    return;
  }
  if (statusLine(k_) != startNote_) k_.window.setPanelText(ControlId::StatusBar1, 1, startNote_);
}

const Status& WindowHost::close() {
  if (closed_) return closeResult_;
  closed_ = true;
  schedule_ = {};
  closeResult_ = closeMainWindow(k_);
  return closeResult_;
}

std::string WindowHost::closingMessage() const {
  if (!closed_ || closeResult_.ok()) return {};
  return "cannot save the settings to " + k_.settingsPath + ": " + closeResult_.text;
}

void WindowHost::followTimer() {
  // A tick's own changes of Timer1 are taken at its end (tickDone).
  if (closed_ || ticking_ || !started_) return;
  const ControlState& timer = k_.window.state(ControlId::Timer1);
  kinexa::followTimer(schedule_, timer.enabled, timer.interval, k_.clock.nowUs());
}

}  // namespace kinexa
