// The operator's requests waiting for the link: pendingRequest, the one the poll hands over
// next, and the requests left behind it, in order. A request that waits keeps its place:
// a later one waits behind it (the same request again is not doubled) or is refused when
// too many wait; it never replaces it. A stop or fast stop goes first, and the starts that
// wait are dropped. Each outcome is noted in LinkState::unshownNote for the status bar.
#pragma once

#include <string>
#include <string_view>

#include "state/link_phase.h"

namespace kinexa {

struct Kinexa;
struct LinkState;

// Leaves a request. The set-point and parameter writes carry the set command just built in
// commandBuffer. While the poll shows the drive's mode (showingDriveMode) the groups'
// requests replace each other as they always did: the drive's state is sent back once.
void leaveRequest(Kinexa& k, LinkPhase request);
// The first tick of a set-command phase: takes the request over (its command into
// commandBuffer, the next waiting request moved up) and returns true. False, and back to the
// poll, when a stop took its place after the hand-over.
bool takeOverRequest(Kinexa& k);
// The set command taken over last ("f0+0002500"), as sent.
std::string takenCommand(const Kinexa& k);
// The first tick of a drive-command phase took pendingRequest: the next one moves up.
void clearPendingRequest(LinkState& link);
// Puts a request ahead of everything that waits (the fault reset some drives need after a
// stop).
void leaveRequestFirst(LinkState& link, LinkPhase request);
// A restart of the search: every waiting request is dropped.
void discardRequests(LinkState& link);
// True while the request waits, in the slot or behind it.
bool requestWaits(const LinkState& link, LinkPhase request);

// The drive answered `command` of `request` with `reply`, which is not its acknowledgement:
// noted for the status bar. A refused set-point takes the starts waiting behind it along,
// for they would run to a target the operator did not ask for.
void noteRefusal(Kinexa& k, LinkPhase request, const std::string& command, std::string_view reply);

}  // namespace kinexa
