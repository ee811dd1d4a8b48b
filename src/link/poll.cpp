#include "link/poll.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/kinexa.h"
#include "app/window_design.h"
#include "diag/status_word.h"
#include "params/model_controls.h"

namespace kinexa {

namespace {

using C = ControlId;

// The trend recorder and the cycle program are not built yet; the poll calls them where
// they belong.
void recordSample(Kinexa&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void drawDiagram(Kinexa&) {}
void stepCycle(Kinexa&) {}
// The diagnosis display is not built yet: the reads below only store their rows.
void showDiagnosticValues(Kinexa&) {}
void showFailureCodes(Kinexa&) {}
void showFailureLetters(Kinexa&) {}
// Model 7 shows each diagnostic value as soon as it arrives (reply in replyBuffer).
void showModel7DiagnosticValue(Kinexa&, int) {}

constexpr int kDiagnosisTickLimit = 5;
constexpr int kDiagnosisTickLimitModel8 = 10;

// A reply the poll waited for did not come: drop the link and search again.
void loseLink(Kinexa& k) {
  closePort(k.port);
  k.link.linkPhase = kPhaseStartSearch;
}

// One blocking read of the poll: purge, send, wait up to 100 ms for the whole reply and
// take it into replyBuffer. False when the reply did not come in time.
bool readLive(Kinexa& k, const std::string& command, int length, bool purge = true) {
  if (purge) purgeReceive(k.port);
  writeText(k.port, command);
  if (waitForBytes(k.port, length, kLiveReplyWaitMs) == -1) return false;
  for (int i = 0; i < length; ++i)
    k.exchange.replyBuffer[i] = static_cast<char>(readByte(k.port) & 0xFF);
  return true;
}

std::string_view replyField(const Kinexa& k, int from, int count) {
  return std::string_view(k.exchange.replyBuffer.data() + from, count);
}

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

void showPosition(Kinexa& k) {
  static constexpr double kScale[] = {1, 0.1, 0.01, 0.001, 0.0001};
  int decimals = k.params.positionDecimals;
  // Another digit can only come from a drive parameter: show whole units then.
  if (decimals < 0 || decimals > 4) decimals = 0;
  k.window.setCaption(C::Memo1,
                      format(" %+7.*f  ", decimals, k.live.livePosition * kScale[decimals]));
}

// Jog bytes for the held buttons; models 6 and 7 need a pause after each.
void sendJogBytes(Kinexa& k, bool pause) {
  const auto send = [&](char byte) {
    writeByte(k.port, static_cast<std::uint8_t>(byte));
    k.exchange.exchangeOpen = 0;
    if (pause) k.clock.sleepMs(kJogByteWaitMs);
  };
  if (k.live.jogMinusHeld == 1) send('.');
  if (k.live.jogPlusHeld == 1) send(',');
}

bool readStatus(Kinexa& k) {
  const bool shortReply = isShortReplyModel(k.link.modelCode);
  if (!readLive(k, "r", shortReply ? 6 : 8)) return false;
  LiveValues& live = k.live;
  const int word = parseHex4(replyField(k, shortReply ? 0 : 2, 4));
  live.statusWord = word;
  decodeStatusWord(k);
  live.driveMoving = (word >> 4) & 1;
  live.inPosition = (word >> 3) & 1;
  // A failure (bit 8), or "not ready" while neither moving nor positioning, blocks Start.
  // A running cycle on models 6 and 7 only stops for a failure.
  const int model = k.link.modelCode;
  const bool failure = (word & 0x0100) != 0;
  const bool blocked = ((model == 6 || model == 7) && k.cycle.cycleRunning != 0)
                           ? failure
                           : failure || (word & 0x4810) == 0x0800;
  if (blocked) {
    live.driveMoving = 0;
    k.cycle.cycleRunning = 0;
  }
  k.window.setEnabled(C::Button3, !blocked);
  return true;
}

void setJogButtons(Kinexa& k, bool enabled) {
  k.window.setEnabled(C::Button6, enabled);
  k.window.setEnabled(C::Button7, enabled);
  // A disabled button never reports its release: stop jogging with it.
  if (!enabled) {
    k.live.jogMinusHeld = 0;
    k.live.jogPlusHeld = 0;
  }
}

// Shows the drive's mode in the three radio groups. A changed selection runs the group's
// handler, which sends the state back to the drive once.
bool readModeFlags(Kinexa& k) {
  const bool shortReply = isShortReplyModel(k.link.modelCode);
  if (!readLive(k, "q", shortReply ? 4 : 6)) return false;
  LiveValues& live = k.live;
  const std::string_view digits = replyField(k, shortReply ? 0 : 2, 2);
  live.modeText = {digits[0], digits[1], '\0'};
  const int flags = parseHex2(digits);
  WindowModel& w = k.window;
  w.setItemIndex(C::RadioGroup3, flags & 0x01);
  switch (flags & 0x06) {
    case 0:
      w.setItemIndex(C::RadioGroup2, 0);
      break;
    case 2:
      w.setItemIndex(C::RadioGroup2, 1);
      break;
    case 4:
      w.setItemIndex(C::RadioGroup2, 2);
      break;
    default:
      break;  // both bits: no positioning type of the tool's
  }
  if ((flags & 0x10) == 0) {
    w.setItemIndex(C::RadioGroup1, 0);
    live.speedMode = 0;
    setJogButtons(k, !w.state(C::CheckBox1).checked);
  } else {
    w.setItemIndex(C::RadioGroup1, 1);
    live.speedMode = 1;
    setJogButtons(k, false);
  }
  return true;
}

bool readSpeed(Kinexa& k) {
  const bool shortReply = isShortReplyModel(k.link.modelCode);
  if (!readLive(k, "v", shortReply ? 6 : 7)) return false;
  k.live.liveSpeed = parseDecimal(replyField(k, 0, shortReply ? 4 : 5));
  k.window.setCaption(C::Memo47, format("%+4d  ", k.live.liveSpeed));
  return true;
}

// Motor current and power-stage voltage: "b" reads of 10 bytes, model 7 "g" reads of 7.
struct ValueRead {
  const char* command;
  int length;
  int digits;
};

ValueRead currentRead(int model) {
  switch (model) {
    case 6:
      return {"b22", 10, 8};
    case 7:
      return {"g22", 7, 5};
    case 8:
      return {"b004", 10, 8};
    default:
      return {"b04", 10, 8};
  }
}

ValueRead voltageRead(int model) {
  switch (model) {
    case 6:
      return {"b53", 10, 8};
    case 7:
      return {"g19", 7, 5};
    case 8:
      return {"b002", 10, 8};
    default:
      return {"b02", 10, 8};
  }
}

bool readCurrent(Kinexa& k) {
  const int model = k.link.modelCode;
  if (model == 2) {
    k.live.liveCurrent = 0;  // model 2 reports no current
  } else {
    const ValueRead read = currentRead(model);
    // Model 7 takes its current without the purge before it.
    if (!readLive(k, read.command, read.length, model != 7)) return false;
    k.live.liveCurrent = parseDecimal(replyField(k, 0, read.digits));
    k.window.setCaption(C::Memo46, format("%6.0f mA ", static_cast<float>(k.live.liveCurrent)));
  }
  if (model != 7) k.link.diagRow = 0;
  return true;
}

bool readVoltage(Kinexa& k) {
  const int model = k.link.modelCode;
  if (model == 2) {
    k.live.liveVoltage = 0;
    return true;
  }
  const ValueRead read = voltageRead(model);
  if (!readLive(k, read.command, read.length)) return false;
  k.live.liveVoltage = parseDecimal(replyField(k, 0, read.digits));
  k.link.diagRow = 0;
  k.window.setCaption(C::Memo44, format("%6.1f V ", static_cast<float>(k.live.liveVoltage) * 0.1f));
  return true;
}

// The extra diagnostic value read while the drive moves on the diagnosis page:
// temperature, control voltage and battery voltage in turn.
struct LiveDiagnosticRead {
  ValueRead read;  // command nullptr: the model has no such value
  ControlId field;
  float scale;
  const char* format;
};

LiveDiagnosticRead liveDiagnosticRead(int model, int step) {
  switch (step) {
    case 0: {
      const ValueRead read = model == 6   ? ValueRead{"b16", 10, 8}
                             : model == 7 ? ValueRead{"g20", 7, 5}
                             : model == 8 ? ValueRead{"b000", 10, 8}
                                          : ValueRead{"b00", 10, 8};
      return {read, C::Memo42, 0.1f,
              "%6.1f \xB0"
              "C "};
    }
    case 1: {
      const ValueRead read = model == 6   ? ValueRead{"b54", 10, 8}
                             : model == 7 ? ValueRead{"g19", 7, 5}
                             : model == 8 ? ValueRead{"b001", 10, 8}
                                          : ValueRead{"b01", 10, 8};
      return {read, C::Memo43, 0.1f, "%6.1f V "};
    }
    default: {
      const ValueRead read = model == 6   ? ValueRead{"b55", 10, 8}
                             : model == 8 ? ValueRead{nullptr, 0, 0}
                                          : ValueRead{"b03", 10, 8};
      return {read, C::Memo45, 0.01f, "%6.2f V "};
    }
  }
}

constexpr std::array kDiagnosisButtons = {C::Button33, C::Button34, C::Button43, C::Button51};

bool diagnosisPageShown(const Kinexa& k) {
  return k.window.state(C::PageControl1).itemIndex == kDiagnosisPageIndex;
}

bool readLiveDiagnostics(Kinexa& k) {
  LiveValues& live = k.live;
  if (!((live.driveMoving != 0 || k.cycle.cycleRunning != 0) && diagnosisPageShown(k))) {
    for (ControlId button : kDiagnosisButtons) k.window.setEnabled(button, true);
    return true;
  }
  for (ControlId button : kDiagnosisButtons) k.window.setEnabled(button, false);
  if (live.diagLiveStep < 0 || live.diagLiveStep > 2) live.diagLiveStep = 0;
  const LiveDiagnosticRead value = liveDiagnosticRead(k.link.modelCode, live.diagLiveStep);
  if (value.read.command != nullptr) {
    if (!readLive(k, value.read.command, value.read.length)) return false;
    const std::int32_t number = parseDecimal(replyField(k, 0, value.read.digits));
    k.window.setCaption(value.field,
                        format(value.format, static_cast<float>(number) * value.scale));
  }
  live.diagLiveStep = live.diagLiveStep >= 2 ? 0 : live.diagLiveStep + 1;
  return true;
}

void lockControls(Kinexa& k) {
  LiveValues& live = k.live;
  if (live.driveMoving == 1 || k.cycle.cycleRunning == 1) {
    for (ControlId id : kMotionLockedControls) k.window.setEnabled(id, false);
    live.controlsLocked = 1;
  } else if (live.controlsLocked == 1) {
    applyModelControls(k);
    live.controlsLocked = 0;
  }
}

bool inRange(int value, int low, int high) {
  return value >= low && value <= high;
}

int diagnosisPhaseOf(int model) {
  switch (model) {
    case 2:
      return 152;
    case 7:
      return 154;
    case 8:
      return 155;
    default:
      return 150;
  }
}

void chooseNextPhase(Kinexa& k) {
  const int request = k.link.pendingRequest;
  if (diagnosisPageShown(k) && request == 0) {
    if (k.live.driveMoving == 0 && k.cycle.cycleRunning == 0)
      k.link.linkPhase = diagnosisPhaseOf(k.link.modelCode);
  } else if (inRange(request, 120, 145) || inRange(request, 210, 211) ||
             inRange(request, 220, 221)) {
    k.link.linkPhase = request;
  }
  k.exchange.exchangeOpen = 0;
}

// ---- diagnosis reads ----

// One step of a diagnosis exchange; a time-out drops the link.
int diagnosisExchange(Kinexa& k, const std::string& command, int length, int tickLimit) {
  const int result = pollCommand(k, command, length, tickLimit);
  if (result == kPollTimedOut) {
    loseLink(k);
  } else if (result == kPollComplete) {
    k.exchange.exchangeOpen = 0;
  }
  return result;
}

std::string twoDigits(int number) {
  return format("%02d", number);
}

void storeDiagnosticRow(Kinexa& k, int row) {
  std::memcpy(k.diagnostics.diagnosticRows[row].data(), k.exchange.replyBuffer.data(),
              kDiagnosticRowSize);
}

bool motionGoesOn(const Kinexa& k) {
  return k.live.driveMoving == 1 || k.cycle.cycleRunning == 1;
}

// Model 6 keeps its failure memory in code form only behind a "TAVON" bus.
bool model6LetterForm(const Kinexa& k) {
  return std::strncmp(k.link.identityBuffer[2].data(), "TAVONTZ5", 5) != 0;
}

// Phase 150: models 1, 3, 4, 5 and 6.
void readDiagnosticRow(Kinexa& k) {
  const int model = k.link.modelCode;
  const int lastRow = (model == 4 || model == 5) ? 5 : 4;
  int& row = k.link.diagRow;
  if (row < 0 || row > lastRow) row = 0;
  static constexpr const char* kModel6Commands[] = {"b16", "b54", "b53", "b55", "b22"};
  const std::string command = model == 6 ? kModel6Commands[row] : "b" + twoDigits(row);
  if (diagnosisExchange(k, command, kDiagnosticRowSize, kDiagnosisTickLimit) != kPollComplete)
    return;
  storeDiagnosticRow(k, row);
  row += 1;
  if (row <= lastRow) return;
  k.link.linkPhase = motionGoesOn(k) ? kPhasePoll : 151;
  showDiagnosticValues(k);
  row = 0;
  k.diagnostics.failRow = 0;
  if (model == 6 && model6LetterForm(k)) k.link.linkPhase = 152;
}

// Phase 155: model 8 reads "b000" to "b008" without "b003".
void readDiagnosticRowModel8(Kinexa& k) {
  constexpr int kLastRow = 8;
  int& row = k.link.diagRow;
  if (row < 0 || row > kLastRow || row == 3) row = 0;
  if (diagnosisExchange(k, "b0" + twoDigits(row), kDiagnosticRowSize, kDiagnosisTickLimitModel8) !=
      kPollComplete)
    return;
  storeDiagnosticRow(k, row);
  row += 1;
  if (row == 3) row += 1;
  if (row <= kLastRow) return;
  k.link.linkPhase = motionGoesOn(k) ? kPhasePoll : 151;
  showDiagnosticValues(k);
  row = 0;
  k.diagnostics.failRow = 0;
}

// Phase 154: model 7 reads four values, shown as they come, then its failure letters.
void readDiagnosticValueModel7(Kinexa& k) {
  static constexpr ValueRead kReads[] = {
      {"g20", 7, 5}, {"g19", 7, 5}, {"g22", 7, 5}, {"b24", 10, 8}};
  int& row = k.link.diagRow;
  if (row < 0 || row > 3) row = 0;
  if (diagnosisExchange(k, kReads[row].command, kReads[row].length, kDiagnosisTickLimit) !=
      kPollComplete)
    return;
  showModel7DiagnosticValue(k, row);
  row += 1;
  if (row <= 3) return;
  row = 0;
  k.link.linkPhase = 152;
}

// Phase 151: the failure memory in code form, "j00" to "j10".
void readFailureCode(Kinexa& k) {
  int& row = k.diagnostics.failRow;
  if (row < 0 || row >= kFailureCodeRows) row = 0;
  if (diagnosisExchange(k, "j" + twoDigits(row), kFailureCodeRowSize, kDiagnosisTickLimit) !=
      kPollComplete)
    return;
  std::memcpy(k.diagnostics.failureCodeRows[row].data(), k.exchange.replyBuffer.data(),
              kFailureCodeRowSize);
  row += 1;
  if (row < kFailureCodeRows) return;
  k.link.linkPhase = kPhasePoll;
  showFailureCodes(k);
  row = 0;
}

// Phase 152: the failure memory in letter form, one "j1" read.
void readFailureLetters(Kinexa& k) {
  if (diagnosisExchange(k, "j1", 12, kDiagnosisTickLimit) != kPollComplete) return;
  std::memcpy(k.diagnostics.failureLetters.data(), k.exchange.replyBuffer.data(),
              kFailureLetterCount);
  k.link.linkPhase = kPhasePoll;
  showFailureLetters(k);
}

}  // namespace

const std::array<ControlId, 59> kMotionLockedControls = {
    C::Button41,   C::Button42,   C::Button28,   C::Button29,   C::Button18,   C::Button30,
    C::Button31,   C::Button16,   C::Button17,   C::Button10,   C::Button11,   C::Button13,
    C::Button14,   C::Button19,   C::Button20,   C::Button15,   C::Button12,   C::Button23,
    C::Button24,   C::Button25,   C::Button26,   C::Button27,   C::Button45,   C::Button8,
    C::Button9,    C::Button21,   C::Button22,   C::Button35,   C::Button36,   C::Button37,
    C::Button38,   C::Button39,   C::ComboBox4,  C::ComboBox11, C::ComboBox12, C::ComboBox13,
    C::ComboBox17, C::ComboBox18, C::ComboBox19, C::ComboBox3,  C::ComboBox5,  C::ComboBox14,
    C::ComboBox15, C::ComboBox25, C::ComboBox27, C::ComboBox29, C::ComboBox30, C::ComboBox26,
    C::ComboBox31, C::ComboBox32, C::ComboBox33, C::ComboBox34, C::ComboBox6,  C::ComboBox7,
    C::ComboBox16, C::ComboBox8,  C::ComboBox9,  C::ComboBox10, C::ComboBox28,
};

bool isRotatingModel(int modelCode) {
  return modelCode == 6 || modelCode == 7;
}

bool isShortReplyModel(int modelCode) {
  return modelCode == 2 || modelCode == 6 || modelCode == 7;
}

void pollTick(Kinexa& k) {
  LiveValues& live = k.live;
  const int model = k.link.modelCode;
  const bool rotating = isRotatingModel(model);
  // Models 6 and 7 read one slow value per tick; every other model reads them all.
  const auto due = [&](int step) { return !rotating || live.pollStep == step; };

  live.pollStep = (live.pollStep + 1 > 4 || live.pollStep < 0) ? 0 : live.pollStep + 1;

  if (!readLive(k, "z", 10)) return loseLink(k);
  live.livePosition = parseDecimal(replyField(k, 0, 8));
  if (model == 2 || model == 4 || model == 5 || rotating) k.params.positionDecimals = 0;
  showPosition(k);
  k.window.setPanelText(C::StatusBar1, 0, "");

  if (rotating) sendJogBytes(k, true);
  if (due(4) && !readStatus(k)) return loseLink(k);
  if (k.link.pendingRequest == 0 && due(0) && !readModeFlags(k)) return loseLink(k);
  if (due(1) && !readSpeed(k)) return loseLink(k);
  if (due(2) && !readCurrent(k)) return loseLink(k);
  if (due(3) && !readVoltage(k)) return loseLink(k);
  if (!readLiveDiagnostics(k)) return loseLink(k);
  sendJogBytes(k, rotating);

  if (live.driveMoving == 1 || (k.cycle.cycleRunning != 0 && live.speedMode == 0)) {
    recordSample(k, live.livePosition, live.liveSpeed, live.liveCurrent, live.liveVoltage);
    drawDiagram(k);
  }
  if (due(4) && k.cycle.cycleRunning != 0 && live.speedMode == 0) stepCycle(k);
  if (!k.window.state(C::CheckBox1).checked) k.cycle.cycleRunning = 0;
  lockControls(k);
  chooseNextPhase(k);
}

void diagnosisStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case 150:
      readDiagnosticRow(k);
      break;
    case 151:
      readFailureCode(k);
      break;
    case 152:
      readFailureLetters(k);
      break;
    case 154:
      readDiagnosticValueModel7(k);
      break;
    case 155:
      readDiagnosticRowModel8(k);
      break;
    default:
      unknownPhase(k);
      break;
  }
}

}  // namespace kinexa
