// Operator requests and drive commands (phases 120 to 145): the handlers of the main and
// settings pages leave a request code in pendingRequest; at the end of a poll tick the link
// takes it over, sends its command and returns to the cyclic poll.
#pragma once

namespace kinexa {

struct Kinexa;

// Request codes of the operator (the link phase that serves one has the same number).
constexpr int kRequestSetPoint = 120;
constexpr int kRequestStart = 121;
constexpr int kRequestStop = 122;
constexpr int kRequestFastStop = 123;
constexpr int kRequestResetFailure = 134;
constexpr int kPhaseReadSetPoint = 145;

// Binds Button2 to Button7, Button32 to Button40 and the three mode radio groups.
void bindOperatorHandlers(Kinexa& k);

// The command a drive-command request sends ("m", "t1", "S11103", ...; "" for other codes).
const char* requestCommand(int code);
bool isDriveCommandRequest(int code);

void requestStep(Kinexa& k);

}  // namespace kinexa
