/*
 * Wires the aggregate to device, clock and window, which must outlive it.
 */
#include "app/kinexa.h"

namespace kinexa {

Kinexa::Kinexa(SerialDevice& serialDevice, Clock& clock, WindowModel& window)
    : clock(clock), window(window) {
  port.device = &serialDevice;
  port.clock = &clock;
}

}  // namespace kinexa
