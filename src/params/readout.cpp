#include "params/readout.h"

#include "app/kinexa.h"
#include "app/window_design.h"

namespace kinexa {

void finishReadOut(Kinexa& k) {
  k.link.linkPhase = kPhasePoll;
  k.window.setTimerInterval(ControlId::Timer1, kSearchIntervalMs);
  k.window.setPanelText(ControlId::StatusBar1, 0, "");
}

// The parameter store is not built yet: the read-out ends at once.
void readOutStep(Kinexa& k) { finishReadOut(k); }

// Parameter writes are not built yet.
void parameterWriteStep(Kinexa& k) { unknownPhase(k); }

}  // namespace kinexa
