#include "diag/diagnosis_page.h"

#include "diag/failure_memory.h"
#include "diag/terminal.h"
#include "state/kinexa.h"

namespace kinexa {

void bindDiagnosisHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.bind(ControlId::Button43, ControlEvent::Click, [&k] { exportFailureMemory(k); });
  w.bind(ControlId::Button51, ControlEvent::Click, [&k] { toggleTerminal(k); });
  // The key stays in the field: Memo93 shows and edits what was typed.
  w.bindKey(ControlId::Memo93, [&k](char& key) { terminalKey(k, key); });
}

}  // namespace kinexa
