// The parameter pages: every read-only field gets the value text of its row, every choice
// list the item whose index is the row's value. Reads only the store and the model code,
// never the drive, so it may run at any time.
#pragma once

namespace kinexa {

struct Kinexa;

// Fills the fields of the e-parameters 0 to 5 and 10 to 16.
void showEParameters(Kinexa& k);
// The current target (Memo2): the drive's reply in replyBuffer to a read of its target after
// a "Set" or a cycle target. Shown, and kept for later displays of the e-parameters, but not
// stored in e-row 0, which keeps the last full read-out's target.
void showTargetReadBack(Kinexa& k);
// Fills the fields and lists of the g-parameters, the unit label beside the live position
// (Label68) and positionDecimals.
void showGParameters(Kinexa& k);

}  // namespace kinexa
