#include "link/requests.h"

#include <string>

#include "link/link_view.h"
#include "params/display.h"
#include "params/store.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"
#include "state/request_queue.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kRequestTickLimit = 5;
constexpr int kSetPointDigits = 8;  // sign and seven digits

using P = LinkPhase;

struct DriveCommand {
  LinkPhase request;
  const char* command;
  int replyLength;
};

constexpr DriveCommand kDriveCommands[] = {
    {P::Start, "m", 2},
    {P::Stop, "o", 2},
    {P::FastStop, "n", 2},
    {P::DirectionPositive, "t0", 2},
    {P::DirectionNegative, "t1", 2},
    {P::PositioningMode, "x0", 2},
    {P::SpeedMode, "x1", 2},
    {P::PositionDirect, "L0", 2},
    {P::PositionLoopPositive, "L1", 2},
    {P::PositionLoopNegative, "L2", 2},
    {P::ReleaseMotor, "P", 2},
    {P::ResetFailure, "S11103", 2},
    {P::ClearFailureMemory, "S11105", 2},
    {P::ResetAllParameters, "S11100", 2},
    {P::ResetStandardParameters, "S11101", 2},
    {P::ResetControllerParameters, "S11102", 2},
    {P::ResetDisplayParameters, "S11003", 2},
    {P::Calibrate, "S11104", 2},
    {P::SoftwareReset, "K", 0},  // a restarting drive answers nothing
};

const DriveCommand* findDriveCommand(LinkPhase request) {
  for (const DriveCommand& command : kDriveCommands)
    if (command.request == request) return &command;
  return nullptr;
}

// Where the link goes once the drive acknowledged a request.
LinkPhase phaseAfter(LinkPhase request, int modelCode) {
  switch (request) {
    case P::SendSetPoint:
    case P::PositioningMode:
    case P::SpeedMode:
      return P::ReadSetPoint;    // the set-point as the drive now holds it
    case P::ClearFailureMemory:  // the cleared failure memory is read again where it is shown
      return driveProfile(modelCode).afterFailureMemoryClear;
    case P::ResetAllParameters:
    case P::ResetStandardParameters:
    case P::ResetControllerParameters:
    case P::ResetDisplayParameters:
      return P::ReadE;  // parameters reset: read the whole set again
    default:
      return P::Poll;
  }
}

// A reply that is not the drive's acknowledgement is named in the status bar.
void checkAcknowledgement(Kinexa& k, LinkPhase request, const std::string& command) {
  const std::string_view reply(k.exchange.replyBuffer.data(), 2);
  if (!isAcknowledgement(reply)) noteRefusal(k, request, command, reply);
}

void sendSetPoint(Kinexa& k) {
  // The request is taken over when its command goes out; one left while the drive
  // answers waits for the next hand-over.
  if (k.exchange.exchangeOpen == 0 && !takeOverRequest(k)) return;
  if (exchangeStep(k, takenCommand(k), 2, kRequestTickLimit) != kPollComplete) return;
  checkAcknowledgement(k, P::SendSetPoint, takenCommand(k));
  k.link.linkPhase = P::ReadSetPoint;
}

void sendDriveCommand(Kinexa& k) {
  LinkState& link = k.link;
  if (k.exchange.exchangeOpen == 0) {
    // A stop left after the hand-over goes out in place of the request handed over, which
    // waits behind it (or was dropped, if it was a start).
    if (isDriveCommandRequest(link.pendingRequest)) link.linkPhase = link.pendingRequest;
    if (link.pendingRequest == link.linkPhase) clearPendingRequest(link);
  }
  const LinkPhase request = link.linkPhase;
  const DriveCommand* command = findDriveCommand(request);
  if (command == nullptr) return dropLink(k);
  if (exchangeStep(k, command->command, command->replyLength, kRequestTickLimit) != kPollComplete)
    return;
  if (command->replyLength > 0) checkAcknowledgement(k, request, command->command);
  link.linkPhase = phaseAfter(request, link.modelCode);
  // Some drives need their fault reset after a stop; it goes out after the next poll tick,
  // before whatever else waits.
  if ((request == P::Stop || request == P::FastStop) &&
      driveProfile(link.modelCode).resetFailureAfterStop) {
    leaveRequestFirst(link, P::ResetFailure);
    purgeReceive(k.port);
  }
}

void readSetPoint(Kinexa& k) {
  const std::string command = parameterCommand(k.link.modelCode, 'e', 0);
  if (exchangeStep(k, command, kERowSize, kRequestTickLimit) != kPollComplete) return;
  // Shown, never stored: e-row 0 keeps the last full read-out's target, which a saved file
  // holds; the display of the e-rows keeps showing this one.
  showTargetReadBack(k);
  k.link.linkPhase = P::Poll;
}

// Leaves the request for the link; the status bar says what became of it at once.
void request(Kinexa& k, LinkPhase phase) {
  leaveRequest(k, phase);
  showRequestNote(k);
}

// "Set" of the new set-point: the number in Memo52 (0 when there is none), signed.
void newSetPoint(Kinexa& k) {
  const std::string text = k.window.state(C::Memo52).caption.substr(0, 8);
  const std::string prefix = parameterCommand(k.link.modelCode, 'f', 0);
  buildSetCommand(k, prefix, true, kSetPointDigits, parseDecimal(text));
  request(k, P::SendSetPoint);
}

void start(Kinexa& k) {
  CycleProgram& cycle = k.cycle;
  if (k.window.state(C::CheckBox1).checked && cycle.cycleRunning == 0 && k.live.speedMode == 0) {
    // The cycle program moves the drive itself; no request.
    cycle.cycleRunning = 1;
    cycle.cycleStep = 0;
  } else {
    request(k, P::Start);
  }
  cycle.cycleCount = 0;
}

void stop(Kinexa& k, LinkPhase phase) {
  request(k, phase);
  k.cycle.cycleRunning = 0;
}

}  // namespace

const char* requestCommand(LinkPhase request) {
  const DriveCommand* command = findDriveCommand(request);
  return command == nullptr ? "" : command->command;
}

bool isDriveCommandRequest(LinkPhase request) {
  return findDriveCommand(request) != nullptr;
}

void bindOperatorHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.bind(C::Button2, ControlEvent::Click, [&k] { newSetPoint(k); });
  w.bind(C::Button3, ControlEvent::Click, [&k] { start(k); });
  w.bind(C::Button4, ControlEvent::Click, [&k] { stop(k, P::Stop); });
  w.bind(C::Button5, ControlEvent::Click, [&k] { stop(k, P::FastStop); });

  w.bind(C::RadioGroup3, ControlEvent::Click, [&k] {
    const int item = k.window.state(C::RadioGroup3).itemIndex;
    if (item == 0 || item == 1) request(k, item == 0 ? P::DirectionPositive : P::DirectionNegative);
  });
  w.bind(C::RadioGroup1, ControlEvent::Click, [&k] {
    const int item = k.window.state(C::RadioGroup1).itemIndex;
    if (item != 0 && item != 1) return;
    request(k, item == 0 ? P::PositioningMode : P::SpeedMode);
    // A mode change ends the cycle program.
    k.cycle.cycleRunning = 0;
    k.window.setChecked(C::CheckBox1, false);
  });
  w.bind(C::RadioGroup2, ControlEvent::Click, [&k] {
    const int item = k.window.state(C::RadioGroup2).itemIndex;
    static constexpr LinkPhase kTypes[] = {P::PositionDirect, P::PositionLoopPositive,
                                           P::PositionLoopNegative};
    if (item >= 0 && item <= 2) request(k, kTypes[item]);
  });

  static constexpr struct {
    ControlId button;
    LinkPhase request;
  } kCommandButtons[] = {
      {C::Button32, P::ReleaseMotor},
      {C::Button33, P::ResetFailure},
      {C::Button34, P::ClearFailureMemory},
      {C::Button35, P::ResetAllParameters},
      {C::Button36, P::ResetStandardParameters},
      {C::Button37, P::ResetControllerParameters},
      {C::Button38, P::ResetDisplayParameters},
      {C::Button39, P::Calibrate},
      {C::Button40, P::SoftwareReset},
  };
  for (const auto& entry : kCommandButtons) {
    const LinkPhase phase = entry.request;
    w.bind(entry.button, ControlEvent::Click, [&k, phase] { request(k, phase); });
  }

  w.bind(C::Button6, ControlEvent::MouseDown, [&k] { k.live.jogMinusHeld = 1; });
  w.bind(C::Button6, ControlEvent::MouseUp, [&k] { k.live.jogMinusHeld = 0; });
  w.bind(C::Button7, ControlEvent::MouseDown, [&k] { k.live.jogPlusHeld = 1; });
  w.bind(C::Button7, ControlEvent::MouseUp, [&k] { k.live.jogPlusHeld = 0; });
}

void requestStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case P::SendSetPoint:
      sendSetPoint(k);
      break;
    case P::ReadSetPoint:
      readSetPoint(k);
      break;
    default:
      sendDriveCommand(k);
      break;
  }
}

}  // namespace kinexa
