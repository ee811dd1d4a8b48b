// The raw terminal on the page " Diagnose / Fehler ": every byte typed into Memo93 goes to the
// drive at once, everything the drive sends is shown in Memo92. While it is on, each timer
// tick serves it instead of the link; starting it stops the drive first.
#pragma once

#include "base/bilingual_text.h"

namespace kinexa {

struct Kinexa;

// The ticks from the start until the terminal takes over: the link runs on meanwhile, so
// that the stop request goes out and is answered.
constexpr int kTerminalStartTicks = 20;

// Button51's captions while the terminal is off and while it is on.
inline constexpr BilingualText<20> kTerminalStartText = {"Terminal starten", "Start terminal"};
inline constexpr BilingualText<20> kTerminalStopText = {"Terminal beenden", "Stop terminal"};

// Click of Button51: starts the terminal when it is off, ends it otherwise (also while it is
// still starting).
void toggleTerminal(Kinexa& k);

// One tick of the active terminal: takes what the drive sent (a CR that ends it gets an LF),
// shows it in Memo92 and keeps the newest line in view. Nothing else runs in the tick.
void terminalTick(Kinexa& k);
// The link's entry while the terminal is active: terminalTick.
void terminalStep(Kinexa& k);

// A key typed into Memo93: its byte goes to the drive at once (Enter as CR, Backspace as
// 08h) while the port is open; the field keeps the key as typed.
void terminalKey(Kinexa& k, char key);

}  // namespace kinexa
