// Operator requests and drive commands (phases SendSetPoint to ReadSetPoint): the handlers
// of the main and settings pages leave the phase that serves them in pendingRequest; at the
// end of a poll tick the link takes it over, sends its command and returns to the poll.
#pragma once

#include "state/link_phase.h"

namespace kinexa {

struct Kinexa;
enum class ControlId : int;

// Binds Button2 to Button7, Button32 to Button40 and the three mode radio groups.
void bindOperatorHandlers(Kinexa& k);

// The command a drive-command request sends ("m", "t1", "S11103", ...; "" for other phases).
const char* requestCommand(LinkPhase request);
bool isDriveCommandRequest(LinkPhase request);

// The button whose click leaves `request` (Start, Stop, FastStop, SendSetPoint and the
// command buttons of the settings and diagnosis pages); ControlId::None for other phases.
ControlId requestButton(LinkPhase request);

// Switches the cycle program on or off ("Ein / Aus"), the record and the box.
void switchCycle(Kinexa& k, bool on);

void requestStep(Kinexa& k);

}  // namespace kinexa
