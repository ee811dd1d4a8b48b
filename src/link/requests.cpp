#include "link/requests.h"

#include <string>

#include "app/kinexa.h"
#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kRequestTickLimit = 5;
constexpr int kSetPointDigits = 8;  // sign and seven digits

struct DriveCommand {
  int code;
  const char* command;
  int replyLength;
};

// Codes 131 and 132 are not used.
constexpr DriveCommand kDriveCommands[] = {
    {121, "m", 2},      {122, "o", 2},      {123, "n", 2},      {124, "t0", 2},
    {125, "t1", 2},     {126, "x0", 2},     {127, "x1", 2},     {128, "L0", 2},
    {129, "L1", 2},     {130, "L2", 2},     {133, "P", 2},      {134, "S11103", 2},
    {135, "S11105", 2}, {136, "S11100", 2}, {137, "S11101", 2}, {138, "S11102", 2},
    {139, "S11003", 2}, {140, "S11104", 2}, {141, "K", 0},  // a restarting drive answers nothing
};

const DriveCommand* findDriveCommand(int code) {
  for (const DriveCommand& command : kDriveCommands)
    if (command.code == code) return &command;
  return nullptr;
}

// Where the link goes once the drive acknowledged a request.
int phaseAfter(int code, int modelCode) {
  switch (code) {
    case kRequestSetPoint:
    case 126:
    case 127:
      return kPhaseReadSetPoint;  // the set-point as the drive now holds it
    case 135:  // the cleared failure memory is read again where the model keeps one
      if (modelCode == 1 || modelCode == 3 || modelCode == 4 || modelCode == 5) return 150;
      if (modelCode == 2) return 152;
      return kPhasePoll;
    case 136:
    case 137:
    case 138:
    case 139:
      return kPhaseReadE;  // parameters reset: read the whole set again
    default:
      return kPhasePoll;
  }
}

void sendSetPoint(Kinexa& k) {
  // The request is taken over when its command goes out; one left while the drive
  // answers waits for the next hand-over.
  if (k.exchange.exchangeOpen == 0 && k.link.pendingRequest == kRequestSetPoint)
    k.link.pendingRequest = 0;
  const int result = pollCommand(k, commandText(k), 2, kRequestTickLimit);
  if (result == kPollComplete) {
    k.exchange.exchangeOpen = 0;
    k.link.linkPhase = kPhaseReadSetPoint;
  } else if (result == kPollTimedOut) {
    closePort(k.port);
    k.link.linkPhase = kPhaseStartSearch;
  }
}

void sendDriveCommand(Kinexa& k) {
  LinkState& link = k.link;
  if (k.exchange.exchangeOpen == 0) {
    // A drive command left after the hand-over goes out in place of the one handed over.
    if (isDriveCommandRequest(link.pendingRequest)) link.linkPhase = link.pendingRequest;
    if (link.pendingRequest == link.linkPhase) link.pendingRequest = 0;
  }
  const int code = link.linkPhase;
  const DriveCommand* command = findDriveCommand(code);
  if (command == nullptr) return unknownPhase(k);
  const int result = pollCommand(k, command->command, command->replyLength, kRequestTickLimit);
  if (result == kPollComplete) {
    k.exchange.exchangeOpen = 0;
    link.linkPhase = phaseAfter(code, link.modelCode);
    // Model 6 needs its fault reset after a stop; it goes out after the next poll tick.
    if ((code == kRequestStop || code == kRequestFastStop) && link.modelCode == 6) {
      link.pendingRequest = kRequestResetFailure;
      purgeReceive(k.port);
    }
  } else if (result == kPollTimedOut) {
    closePort(k.port);
    link.linkPhase = kPhaseStartSearch;
  }
}

void readSetPoint(Kinexa& k) {
  const int result = pollCommand(k, k.link.modelCode == 8 ? "e00" : "e0", 10, kRequestTickLimit);
  if (result == kPollComplete) {
    const std::string reply(k.exchange.replyBuffer.data(), 8);
    k.window.setCaption(C::Memo2, reply.substr(0, reply.find('\0')));
    k.link.linkPhase = kPhasePoll;
    k.exchange.exchangeOpen = 0;
  } else if (result == kPollTimedOut) {
    closePort(k.port);
    k.link.linkPhase = kPhaseStartSearch;
  }
}

void request(Kinexa& k, int code) {
  k.link.pendingRequest = code;
}

// "Set" of the new set-point: the number in Memo52 (0 when there is none), signed.
void newSetPoint(Kinexa& k) {
  const std::string text = k.window.state(C::Memo52).caption.substr(0, 8);
  const char* prefix = k.link.modelCode == 8 ? "f00" : "f0";
  buildSetCommand(k, prefix, true, kSetPointDigits, parseDecimal(text));
  request(k, kRequestSetPoint);
}

void start(Kinexa& k) {
  CycleProgram& cycle = k.cycle;
  if (k.window.state(C::CheckBox1).checked && cycle.cycleRunning == 0 && k.live.speedMode == 0) {
    // The cycle program moves the drive itself; no request.
    cycle.cycleRunning = 1;
    cycle.cycleStep = 0;
  } else {
    request(k, kRequestStart);
  }
  cycle.cycleCount = 0;
}

void stop(Kinexa& k, int code) {
  request(k, code);
  k.cycle.cycleRunning = 0;
}

}  // namespace

const char* requestCommand(int code) {
  const DriveCommand* command = findDriveCommand(code);
  return command == nullptr ? "" : command->command;
}

bool isDriveCommandRequest(int code) {
  return findDriveCommand(code) != nullptr;
}

void bindOperatorHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.bind(C::Button2, ControlEvent::Click, [&k] { newSetPoint(k); });
  w.bind(C::Button3, ControlEvent::Click, [&k] { start(k); });
  w.bind(C::Button4, ControlEvent::Click, [&k] { stop(k, kRequestStop); });
  w.bind(C::Button5, ControlEvent::Click, [&k] { stop(k, kRequestFastStop); });

  w.bind(C::RadioGroup3, ControlEvent::Click, [&k] {
    const int item = k.window.state(C::RadioGroup3).itemIndex;
    if (item == 0 || item == 1) request(k, 124 + item);
  });
  w.bind(C::RadioGroup1, ControlEvent::Click, [&k] {
    const int item = k.window.state(C::RadioGroup1).itemIndex;
    if (item != 0 && item != 1) return;
    request(k, 126 + item);
    // A mode change ends the cycle program.
    k.cycle.cycleRunning = 0;
    k.window.setChecked(C::CheckBox1, false);
  });
  w.bind(C::RadioGroup2, ControlEvent::Click, [&k] {
    const int item = k.window.state(C::RadioGroup2).itemIndex;
    if (item >= 0 && item <= 2) request(k, 128 + item);
  });

  static constexpr struct {
    ControlId button;
    int code;
  } kCommandButtons[] = {
      {C::Button32, 133}, {C::Button33, 134}, {C::Button34, 135},
      {C::Button35, 136}, {C::Button36, 137}, {C::Button37, 138},
      {C::Button38, 139}, {C::Button39, 140}, {C::Button40, 141},
  };
  for (const auto& entry : kCommandButtons) {
    const int code = entry.code;
    w.bind(entry.button, ControlEvent::Click, [&k, code] { request(k, code); });
  }

  w.bind(C::Button6, ControlEvent::MouseDown, [&k] { k.live.jogMinusHeld = 1; });
  w.bind(C::Button6, ControlEvent::MouseUp, [&k] { k.live.jogMinusHeld = 0; });
  w.bind(C::Button7, ControlEvent::MouseDown, [&k] { k.live.jogPlusHeld = 1; });
  w.bind(C::Button7, ControlEvent::MouseUp, [&k] { k.live.jogPlusHeld = 0; });
}

void requestStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case kRequestSetPoint:
      sendSetPoint(k);
      break;
    case kPhaseReadSetPoint:
      readSetPoint(k);
      break;
    default:
      sendDriveCommand(k);
      break;
  }
}

}  // namespace kinexa
