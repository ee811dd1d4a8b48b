#include "diag/diagnosis_page.h"

#include "diag/failure_memory.h"
#include "diag/terminal.h"
#include "state/kinexa.h"

namespace kinexa {

void bindDiagnosisHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.bind(kFailureExportButton, ControlEvent::Click, [&k] { exportFailureMemory(k); });
  w.bind(kTerminalButton, ControlEvent::Click, [&k] { toggleTerminal(k); });
  // The key stays in the field: Memo93 shows and edits what was typed.
  w.bindKey(kTerminalKeyField, [&k](char& key) { terminalKey(k, key); });
}

}  // namespace kinexa
