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

// The buttons of the settings and diagnosis pages that leave their request as it is.
struct CommandButton {
  ControlId button;
  LinkPhase request;
};
constexpr CommandButton kCommandButtons[] = {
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

// A mode group's request. A caller that only reads the drive lets the groups show its mode
// and leaves nothing: the drive hears no mode command.
void modeRequest(Kinexa& k, LinkPhase phase) {
  if (!k.link.readOnly) request(k, phase);
}

// "Set" of the new set-point: the number typed into the target field (0 when there is
// none), signed.
void newSetPoint(Kinexa& k) {
  const std::string text = k.input.setPointText.substr(0, 8);
  const std::string prefix = parameterCommand(k.link.modelCode, 'f', 0);
  buildSetCommand(k, prefix, true, kSetPointDigits, parseDecimal(text));
  request(k, P::SendSetPoint);
}

void start(Kinexa& k) {
  CycleProgram& cycle = k.cycle;
  if (k.input.cycleSwitchedOn && cycle.cycleRunning == 0 && k.live.speedMode == 0) {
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

ControlId requestButton(LinkPhase request) {
  switch (request) {
    case P::SendSetPoint:
      return kSetPointButton;
    case P::Start:
      return kStartButton;
    case P::Stop:
      return kStopButton;
    case P::FastStop:
      return kFastStopButton;
    default:
      break;
  }
  for (const CommandButton& entry : kCommandButtons)
    if (entry.request == request) return entry.button;
  return ControlId::None;
}

void switchCycle(Kinexa& k, bool on) {
  k.input.cycleSwitchedOn = on;
  k.window.setChecked(kCycleSwitch, on);
}

void bindOperatorHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.bind(kSetPointField, ControlEvent::Change,
         [&k] { k.input.setPointText = k.window.state(kSetPointField).caption; });
  w.bind(kCycleSwitch, ControlEvent::Click,
         [&k] { k.input.cycleSwitchedOn = k.window.state(kCycleSwitch).checked; });
  w.bind(kSetPointButton, ControlEvent::Click, [&k] { newSetPoint(k); });
  w.bind(kStartButton, ControlEvent::Click, [&k] { start(k); });
  w.bind(kStopButton, ControlEvent::Click, [&k] { stop(k, P::Stop); });
  w.bind(kFastStopButton, ControlEvent::Click, [&k] { stop(k, P::FastStop); });

  // A group's click, the operator's or the poll's showing the drive's state, is its choice.
  w.bind(kDirectionGroup, ControlEvent::Click, [&k] {
    const int item = k.input.direction = k.window.state(kDirectionGroup).itemIndex;
    if (item == 0 || item == 1)
      modeRequest(k, item == 0 ? P::DirectionPositive : P::DirectionNegative);
  });
  w.bind(kDriveModeGroup, ControlEvent::Click, [&k] {
    const int item = k.input.driveMode = k.window.state(kDriveModeGroup).itemIndex;
    if (item != 0 && item != 1) return;
    modeRequest(k, item == 0 ? P::PositioningMode : P::SpeedMode);
    // A mode change ends the cycle program.
    k.cycle.cycleRunning = 0;
    switchCycle(k, false);
  });
  w.bind(kPositioningGroup, ControlEvent::Click, [&k] {
    const int item = k.input.positioningType = k.window.state(kPositioningGroup).itemIndex;
    static constexpr LinkPhase kTypes[] = {P::PositionDirect, P::PositionLoopPositive,
                                           P::PositionLoopNegative};
    if (item >= 0 && item <= 2) modeRequest(k, kTypes[item]);
  });

  for (const CommandButton& entry : kCommandButtons) {
    const LinkPhase phase = entry.request;
    w.bind(entry.button, ControlEvent::Click, [&k, phase] { request(k, phase); });
  }

  w.bind(kJogMinusButton, ControlEvent::MouseDown, [&k] { k.live.jogMinusHeld = 1; });
  w.bind(kJogMinusButton, ControlEvent::MouseUp, [&k] { k.live.jogMinusHeld = 0; });
  w.bind(kJogPlusButton, ControlEvent::MouseDown, [&k] { k.live.jogPlusHeld = 1; });
  w.bind(kJogPlusButton, ControlEvent::MouseUp, [&k] { k.live.jogPlusHeld = 0; });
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
