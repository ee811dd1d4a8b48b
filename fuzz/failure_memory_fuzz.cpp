// The failure memory's display from any row bytes: the code rows and the letters as the
// drive may send them, shown for every model code (0, none identified, to 8) in both
// languages, with the identification rows (a bus type decides the form on some models) from
// the input too.
#include <algorithm>
#include <cstdint>

#include "app/main_window.h"
#include "app/window_design.h"
#include "diag/failure_memory.h"
#include "fuzz_input.h"
#include "platform/clock.h"
#include "ui/window_model.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"

namespace {

using namespace kinexa;
using kinexa::fuzz::Input;

// Fills `row` from the input, cycling through its bytes so that a short input fills every row.
template <typename Row>
void fill(Row& row, const std::uint8_t* data, std::size_t size, std::size_t& at) {
  for (char& c : row) c = size == 0 ? '\0' : static_cast<char>(data[at++ % size]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One window for the whole run; every input writes all the rows the display reads.
  struct Window {
    Window()
        : drive(1), device(clock, drive, "sim"), window(windowDesign()), k(device, clock, window) {
      createMainWindow(k);
    }
    VirtualClock clock;
    sim::SimulatedDrive drive;
    sim::SimSerialDevice device;
    WindowModel window;
    Kinexa k;
  };
  static Window w;
  Kinexa& k = w.k;

  std::size_t at = 0;
  for (auto& row : k.diagnostics.failureCodeRows) fill(row, data, size, at);
  fill(k.diagnostics.failureLetters, data, size, at);
  for (auto& row : k.link.identityBuffer) fill(row, data, size, at);
  // A stored row as the identification leaves it: ten bytes and a zero.
  for (auto& row : k.link.identityBuffer) row.back() = '\0';
  k.diagnostics.failRow = size == 0 ? 0 : data[0] % (kFailureCodeRows + 1);

  for (int language = 0; language <= 1; ++language) {
    k.settings.languageIndex = language;
    w.window.setItemIndex(ControlId::ComboBox1, language);
    for (int model = 0; model <= 8; ++model) {
      k.link.modelCode = model;
      showFailureCodes(k);
      showFailureLetters(k);
      letterFailureForm(k);
    }
  }
  return 0;
}
