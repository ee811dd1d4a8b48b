/*
 * Holds the next request in a slot, link.pendingRequest, and later ones in a bounded line,
 * link.waitingRequests, with a set command beside each. leaveRequest fills the slot or joins the
 * line; takeOverRequest and clearPendingRequest empty the slot and move the line up by one.
 * Outcomes go to link.unshownNote, which has room for one note, so the last one written wins.
 */
#include "state/request_queue.h"

#include <algorithm>

#include "state/kinexa.h"

namespace kinexa {

namespace {

using P = LinkPhase;
using Command = std::array<char, kCommandBufferSize>;

// The other requests queue with a zeroed command, so text left in commandBuffer by an earlier
// write cannot make two equal requests differ in same().
bool carriesCommand(LinkPhase request) {
  return request == P::SendSetPoint || request == P::SendEWrite || request == P::SendGWrite;
}

bool isStop(LinkPhase request) {
  return request == P::Stop || request == P::FastStop;
}

// Requests that set the drive going.
bool isMove(LinkPhase request) {
  return request == P::Start;
}

void note(LinkState& link, RequestNoteKind kind, LinkPhase request, LinkPhase other = kNoRequest) {
  link.unshownNote = {kind, request, other, {}, {}};
}

// index must be below waitingCount. Removing index 1 from A, B, C moves C down, blanks the third
// cell and leaves a count of 2.
void removeWaiting(LinkState& link, int index) {
  for (int i = index; i + 1 < link.waitingCount; ++i)
    link.waitingRequests[i] = link.waitingRequests[i + 1];
  link.waitingCount -= 1;
  link.waitingRequests[link.waitingCount] = {};
}

void putFirst(LinkState& link, const WaitingRequest& entry) {
  // A full line gives up its last entry, which keeps the shift below inside the array.
  if (link.waitingCount >= kWaitingRequestLimit) link.waitingCount = kWaitingRequestLimit - 1;
  // Runs from the back so that no entry is overwritten before it has moved.
  for (int i = link.waitingCount; i > 0; --i) link.waitingRequests[i] = link.waitingRequests[i - 1];
  link.waitingRequests[0] = entry;
  link.waitingCount += 1;
}

// Drops every start that waits, noting it with the reason.
void dropWaitingMoves(LinkState& link, LinkPhase reason, RequestNoteKind kind) {
  for (int i = 0; i < link.waitingCount;) {
    if (!isMove(link.waitingRequests[i].request)) {
      ++i;
      continue;
    }
    // i stays put after a removal, because the next entry has slid into its place.
    note(link, kind, link.waitingRequests[i].request, reason);
    removeWaiting(link, i);
  }
  // The slot comes after the line: clearPendingRequest moves the first waiting entry up, and by
  // now that cannot be a start.
  if (isMove(link.pendingRequest)) {
    note(link, kind, link.pendingRequest, reason);
    clearPendingRequest(link);
  }
}

// The command counts too: two set-point writes with different values are two requests, and both
// wait.
bool same(const WaitingRequest& entry, LinkPhase request, const Command& command) {
  return entry.request == request && entry.command == command;
}

}  // namespace

void leaveRequest(Kinexa& k, LinkPhase request) {
  LinkState& link = k.link;
  Command command{};
  if (carriesCommand(request)) command = k.exchange.commandBuffer;
  if (link.showingDriveMode || link.pendingRequest == kNoRequest) {
    // Nothing else waits while the slot is empty (nor while the poll reads the mode).
    link.pendingRequest = request;
    link.pendingCommand = command;
    note(link, RequestNoteKind::Waits, request);
    return;
  }
  if (isStop(request)) {
    // Stopping never waits: the stop takes the slot, and what waited there waits behind it.
    if (!isStop(link.pendingRequest)) putFirst(link, {link.pendingRequest, link.pendingCommand});
    link.pendingRequest = request;
    link.pendingCommand = command;
    note(link, RequestNoteKind::Waits, request);
    // Runs once the slot's old request has joined the line, so a start that was next to go is
    // dropped as well. Its note then replaces the Waits note.
    dropWaitingMoves(link, request, RequestNoteKind::Dropped);
    return;
  }
  if (same({link.pendingRequest, link.pendingCommand}, request, command)) return;
  for (int i = 0; i < link.waitingCount; ++i)
    if (same(link.waitingRequests[i], request, command)) return;  // waits already
  if (link.waitingCount >= kWaitingRequestLimit) {
    note(link, RequestNoteKind::QueueFull, request);
    return;
  }
  link.waitingRequests[link.waitingCount] = {request, command};
  link.waitingCount += 1;
  note(link, RequestNoteKind::Waits, request);
}

bool takeOverRequest(Kinexa& k) {
  LinkState& link = k.link;
  // linkPhase must still be the phase of the request handed over. On a mismatch the slot and
  // commandBuffer stay untouched.
  if (link.pendingRequest != link.linkPhase) {
    link.linkPhase = P::Poll;  // a stop took the slot: the poll hands it over first
    return false;
  }
  k.exchange.commandBuffer = link.pendingCommand;
  link.takenCommand = link.pendingCommand;
  // Comes after both copies, since it overwrites pendingCommand with the next entry's command or
  // with zeros.
  clearPendingRequest(link);
  return true;
}

std::string takenCommand(const Kinexa& k) {
  const auto& command = k.link.takenCommand;
  return std::string(command.data(), std::find(command.begin(), command.end(), '\0'));
}

void clearPendingRequest(LinkState& link) {
  link.pendingRequest = kNoRequest;
  link.pendingCommand = {};
  if (link.waitingCount <= 0) return;
  // With B and C in line, B moves into the slot and C becomes the first to wait.
  link.pendingRequest = link.waitingRequests[0].request;
  link.pendingCommand = link.waitingRequests[0].command;
  removeWaiting(link, 0);
}

// Unlike a stop left through leaveRequest, this writes no note and keeps the waiting starts.
void leaveRequestFirst(LinkState& link, LinkPhase request) {
  if (link.pendingRequest != kNoRequest) putFirst(link, {link.pendingRequest, link.pendingCommand});
  link.pendingRequest = request;
  link.pendingCommand = {};
}

void discardRequests(LinkState& link) {
  link.pendingRequest = kNoRequest;
  link.pendingCommand = {};
  link.waitingRequests = {};
  link.waitingCount = 0;
}

bool requestWaits(const LinkState& link, LinkPhase request) {
  // An empty slot holds kNoRequest and would otherwise count as a match.
  if (request == kNoRequest) return false;
  if (link.pendingRequest == request) return true;
  for (int i = 0; i < link.waitingCount && i < kWaitingRequestLimit; ++i)
    if (link.waitingRequests[i].request == request) return true;
  return false;
}

void noteRefusal(Kinexa& k, LinkPhase request, const std::string& command, std::string_view reply) {
  LinkState& link = k.link;
  // Cleared first, so that the request read back below comes from a start dropped in this call and
  // not from an older note.
  link.unshownNote = {};
  if (request == P::SendSetPoint)
    dropWaitingMoves(link, request, RequestNoteKind::DroppedAfterRefusal);
  // One note says both: the refusal, and the start it took along (other).
  const LinkPhase dropped = link.unshownNote.request;
  link.unshownNote = {RequestNoteKind::Refused, request, dropped, command, std::string(reply)};
}

}  // namespace kinexa
