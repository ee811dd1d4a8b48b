// The operator's actions in the main window, named for what they do: a front end without a
// screen (kinexa-cli) drives the core through these instead of naming controls. Each takes
// the way the operator's action takes in the window (typing, choosing, clicking through the
// window model and its bound handlers), so the window and such a front end cannot drift
// apart. Each returns whether the window took the action: false when the control is
// disabled, hidden or missing for the identified model.
#pragma once

#include <string>

#include "params/store.h"
#include "state/link_phase.h"
#include "state/records.h"

namespace kinexa {

struct Kinexa;

// The mode groups of the first page.
enum class ModeGroup {
  DriveMode,        // 0 positioning, 1 speed
  Direction,        // 0 positive (i), 1 negative (e)
  PositioningType,  // 0 direct, 1 loop positive, 2 loop negative
};

// "OK" of the start panel that covers the pages at start.
bool dismissStartPanel(Kinexa& k);
// Brings a main page on show; false while its tab is hidden.
bool showPage(Kinexa& k, MainPage page);
// Chooses "COM N" (index 0 for COM 1) in the settings page's port list, as the operator
// does; the search goes on there from the next tick. False for an index the list lacks.
bool choosePort(Kinexa& k, int comPortIndex);

// Whether the button that leaves `request` can be pressed now.
bool canPress(const Kinexa& k, LinkPhase request);
// Presses the button that leaves `request`: Start, Stop, FastStop and the command buttons
// of the settings and diagnosis pages (ReleaseMotor, ResetFailure, ..., SoftwareReset).
bool pressButton(Kinexa& k, LinkPhase request);
// Types `text` into the target field and presses its "Set".
bool setSetPoint(Kinexa& k, const std::string& text);

// The item of a mode group chosen now (-1 for none), and choosing one.
int modeChoice(const Kinexa& k, ModeGroup group);
bool canChooseMode(const Kinexa& k, ModeGroup group);
bool chooseMode(Kinexa& k, ModeGroup group, int item);

// Starts or stops the terminal of the diagnosis page.
bool pressTerminalButton(Kinexa& k);
// A key typed into the terminal's input field; the key as the window left it (0: taken).
char typeTerminalKey(Kinexa& k, char key);

// Changes parameter `number` of the family as its control on the identified model does:
// the number typed into the entry field and "Set" pressed, the item of a choice list chosen,
// or a bit field set to the whole value (setBitField). The value must lie within what the
// control takes; false when the model has no enabled control for the parameter, or a bit
// field's change is refused.
bool setParameter(Kinexa& k, Family family, int number, long value);

// What became of a bit field's change.
struct BitFieldChange {
  enum class Outcome {
    Left,       // one write of the whole value waits for the link
    NoControl,  // the model has no enabled bit field for the parameter; nothing left
    BitLocked,  // a bit asked to change has a list the operator cannot change; nothing left
  } outcome = Outcome::NoControl;
  int bit = -1;         // BitLocked: the lowest such bit
  long held = 0;        // the value the lists showed before the change
  long lockedBits = 0;  // the bits whose lists the operator cannot change
};

// Sets g-parameter `number`, a bit field, to `value` in one change: every list of the group
// is put on its bit, then one of them is chosen as the operator chooses it, so that its
// handler leaves the whole field once (one write, then the family's re-read), where choosing
// the lists one by one would leave a write for each and let the drive pass through every
// value on the way. A bit whose list the model or its bus keeps disabled or hidden keeps
// the value the window shows: asking to change it is refused before anything is left. A
// value the field holds already is written once all the same, as a "Set" always is. The
// value must lie within the group's bits.
BitFieldChange setBitField(Kinexa& k, int number, long value);

// Cycle row `n` (1 to 5): `text` typed into its entry field and "Set" pressed.
bool setCyclePositionText(Kinexa& k, int n, const std::string& text);
// Cycle row `n`: the item of its delay list chosen (delays 3 to 5 have "OFF" as item 0).
bool chooseCycleDelayItem(Kinexa& k, int n, int item);
// Switches the cycle program on or off, as its "Ein / Aus" box does.
void switchCycleProgram(Kinexa& k, bool on);

}  // namespace kinexa
