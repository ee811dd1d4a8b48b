#include "state/kinexa.h"

namespace kinexa {

Kinexa::Kinexa(SerialDevice& serialDevice, Clock& clock, WindowModel& window)
    : clock(clock), window(window) {
  port.device = &serialDevice;
  port.clock = &clock;
}

void showStatusText(Kinexa& k, const std::string& text) {
  k.link.statusText = text;
  k.window.setPanelText(ControlId::StatusBar1, 0, text);
}

void showMessage(Kinexa& k, const std::string& text) {
  k.window.setPanelText(ControlId::StatusBar1, 1, text);
  k.link.notedRequest = kNoRequest;
  k.link.noteUntilUs = k.clock.nowUs() + kMessageShownUs;
}

}  // namespace kinexa
