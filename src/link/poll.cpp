#include "link/poll.h"

#include <array>
#include <string_view>

#include "diag/diagnosis_reads.h"
#include "diag/status_word.h"
#include "link/link_view.h"
#include "params/model_controls.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "protocol/serial_port.h"
#include "record/cycle_program.h"
#include "record/trend_recorder.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr ValueRead kPositionRead{"z", 10, 8};

std::string_view replyField(const Kinexa& k, int from, int count) {
  return std::string_view(k.exchange.replyBuffer.data() + from, count);
}

// Whether the reply just read for `command` is the drive's reply to it; an error reply, junk
// or a reply shifted by junk is not. A value whose read failed keeps its last reading, marked
// unknown until it is read again; nothing is derived from the bytes.
bool takeReply(Kinexa& k, const std::string& command, int length, unsigned value) {
  const std::string_view reply(k.exchange.replyBuffer.data(), static_cast<std::size_t>(length));
  if (!replyUsable(k, command, reply)) {
    k.live.refusedReads |= value;
    return false;
  }
  k.live.refusedReads &= ~value;
  return true;
}

// The read of one value: false when no reply came (the link is lost); `taken` tells whether
// the reply is one to use.
bool readValue(Kinexa& k, const ValueRead& read, unsigned value, bool& taken) {
  if (!exchangeNow(k, read.command, read.length, read.purge)) return false;
  taken = takeReply(k, read.command, read.length, value);
  return true;
}

// Jog bytes for the held buttons; the rotating models need a pause after each.
void sendJogBytes(Kinexa& k, bool pause) {
  const auto send = [&](char byte) {
    writeByte(k.port, static_cast<std::uint8_t>(byte));
    endExchange(k);
    if (pause) k.clock.sleepMs(kJogByteWaitMs);
  };
  if (k.live.jogMinusHeld == 1) send('.');
  if (k.live.jogPlusHeld == 1) send(',');
}

bool readStatus(Kinexa& k, bool& taken) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const bool shortReply = profile.shortLiveReplies;
  const int length = shortReply ? 6 : 8;
  if (!exchangeNow(k, "r", length)) return false;
  taken = takeReply(k, "r", length, kRefusedStatus);
  if (!taken) {
    // Everything stays as it was, but "in position" is never claimed from an old reading:
    // the cycle program waits for the drive's own word before it goes on.
    k.live.inPosition = 0;
    return true;
  }
  LiveValues& live = k.live;
  const int word = parseHex4(replyField(k, shortReply ? 0 : 2, 4));
  live.statusWord = word;
  decodeStatusWord(k);
  live.driveMoving = (word >> 4) & 1;
  live.inPosition = (word >> 3) & 1;
  // A failure (bit 8), or "not ready" while neither moving nor positioning, blocks Start.
  // Some models keep a running cycle going on "not ready" and stop it for a failure only.
  const bool failure = (word & 0x0100) != 0;
  const bool blocked = (profile.cycleStopsOnlyOnFailure && k.cycle.cycleRunning != 0)
                           ? failure
                           : failure || (word & 0x4810) == 0x0800;
  if (blocked) {
    live.driveMoving = 0;
    k.cycle.cycleRunning = 0;
  }
  k.window.setEnabled(kStartButton, !blocked);
  return true;
}

void setJogButtons(Kinexa& k, bool enabled) {
  k.window.setEnabled(kJogMinusButton, enabled);
  k.window.setEnabled(kJogPlusButton, enabled);
  // A disabled button never reports its release: stop jogging with it.
  if (!enabled) {
    k.live.jogMinusHeld = 0;
    k.live.jogPlusHeld = 0;
  }
}

// Shows the drive's mode in the three radio groups. A changed selection runs the group's
// handler, which sends the state back to the drive once: so no line error may set them. A
// mode is taken only when two reads of "q" in a row give the same digits, each in a tick
// whose reads before it all gave the drive's replies (a reply out of frame or corrupted on
// the line spoils the reads after it in its tick). A single read that differs, or one that
// does not count, leaves the groups, modeText and speedMode as they are.
bool readModeFlags(Kinexa& k, bool tickClean) {
  const bool shortReply = driveProfile(k.link.modelCode).shortLiveReplies;
  const int length = shortReply ? 4 : 6;
  if (!exchangeNow(k, "q", length)) return false;
  LiveValues& live = k.live;
  const std::array<char, 3> before = live.previousModeRead;
  live.previousModeRead = {};
  if (!takeReply(k, "q", length, kRefusedMode) || !tickClean) return true;
  const std::string_view digits = replyField(k, shortReply ? 0 : 2, 2);
  live.previousModeRead = {digits[0], digits[1], '\0'};
  if (live.previousModeRead != before) return true;  // the next read must say it again
  live.modeText = live.previousModeRead;
  const int flags = parseHex2(digits);
  WindowModel& w = k.window;
  w.setItemIndex(kDirectionGroup, flags & 0x01);
  switch (flags & 0x06) {
    case 0:
      w.setItemIndex(kPositioningGroup, 0);
      break;
    case 2:
      w.setItemIndex(kPositioningGroup, 1);
      break;
    case 4:
      w.setItemIndex(kPositioningGroup, 2);
      break;
    default:
      break;  // both bits: no positioning type of the tool's
  }
  if ((flags & 0x10) == 0) {
    w.setItemIndex(kDriveModeGroup, 0);
    live.speedMode = 0;
    setJogButtons(k, !k.input.cycleSwitchedOn);
  } else {
    w.setItemIndex(kDriveModeGroup, 1);
    live.speedMode = 1;
    setJogButtons(k, false);
  }
  return true;
}

bool readSpeed(Kinexa& k) {
  const bool shortReply = driveProfile(k.link.modelCode).shortLiveReplies;
  const int length = shortReply ? 6 : 7;
  if (!exchangeNow(k, "v", length)) return false;
  if (!takeReply(k, "v", length, kRefusedSpeed)) return true;
  k.live.liveSpeed = parseDecimal(replyField(k, 0, shortReply ? 4 : 5));
  showSpeed(k);
  return true;
}

bool readCurrent(Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  if (!hasValue(profile.current)) {
    k.live.liveCurrent = 0;
  } else {
    bool taken = false;
    if (!readValue(k, profile.current, kRefusedCurrent, taken)) return false;
    if (taken) {
      k.live.liveCurrent = parseDecimal(replyField(k, 0, profile.current.digits));
      showCurrent(k);
    }
  }
  if (profile.currentResetsDiagRow) k.link.diagRow = 0;
  return true;
}

bool readVoltage(Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  if (!hasValue(profile.voltage)) {
    k.live.liveVoltage = 0;
    return true;
  }
  bool taken = false;
  if (!readValue(k, profile.voltage, kRefusedVoltage, taken)) return false;
  k.link.diagRow = 0;
  if (!taken) return true;
  k.live.liveVoltage = parseDecimal(replyField(k, 0, profile.voltage.digits));
  showVoltage(k);
  return true;
}

// The parameter controls locked while the drive moves or a cycle runs.
constexpr std::array<ControlId, 59> kMotionLockedControls = {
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

// The requests the poll hands over to at the end of its tick.
bool servedAfterPoll(LinkPhase request) {
  using P = LinkPhase;
  return (request >= P::SendSetPoint && request <= P::ReadSetPoint) || request == P::SendEWrite ||
         request == P::ReReadE || request == P::SendGWrite || request == P::ReReadG;
}

void chooseNextPhase(Kinexa& k) {
  const LinkPhase request = k.link.pendingRequest;
  if (diagnosisPageShown(k) && request == kNoRequest) {
    if (k.live.driveMoving == 0 && k.cycle.cycleRunning == 0)
      k.link.linkPhase = driveProfile(k.link.modelCode).diagnosisPhase;
  } else if (servedAfterPoll(request)) {
    k.link.linkPhase = request;
  }
  endExchange(k);
}

}  // namespace

void beforeLinkStep(Kinexa& k) {
  const LinkPhase phase = k.link.linkPhase;
  const bool onlyReads = phase == LinkPhase::Poll || (phase >= LinkPhase::ReadDiagnostics &&
                                                      phase <= LinkPhase::ReadDiagnosticsModel8);
  if (!onlyReads || k.link.terminalMode != 0) k.live.previousModeRead = {};
}

void pollTick(Kinexa& k) {
  LiveValues& live = k.live;
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const bool rotating = profile.rotatingPoll;
  // Rotating models read one slow value per tick; every other model reads them all.
  const auto due = [&](int step) { return !rotating || live.pollStep == step; };

  live.pollStep = (live.pollStep + 1 > 4 || live.pollStep < 0) ? 0 : live.pollStep + 1;

  bool positionTaken = false;
  if (!readValue(k, kPositionRead, kRefusedPosition, positionTaken)) return dropLink(k);
  if (positionTaken) live.livePosition = parseDecimal(replyField(k, 0, kPositionRead.digits));
  if (profile.wholePositionUnits) k.params.positionDecimals = 0;
  showPosition(k);
  showStatusText(k, "");

  if (rotating) sendJogBytes(k, true);
  bool statusTaken = true;
  if (due(4) && !readStatus(k, statusTaken)) return dropLink(k);
  if (k.link.pendingRequest == kNoRequest && due(0)) {
    // The groups' handlers send the drive's mode back as it is shown.
    k.link.showingDriveMode = true;
    const bool read = readModeFlags(k, positionTaken && statusTaken);
    k.link.showingDriveMode = false;
    if (!read) return dropLink(k);
  }
  if (due(1) && !readSpeed(k)) return dropLink(k);
  if (due(2) && !readCurrent(k)) return dropLink(k);
  if (due(3) && !readVoltage(k)) return dropLink(k);
  if (!readLiveDiagnostics(k)) return dropLink(k);
  sendJogBytes(k, rotating);

  if (live.driveMoving == 1 || (k.cycle.cycleRunning != 0 && live.speedMode == 0)) {
    recordSample(k, live.livePosition, live.liveSpeed, live.liveCurrent, live.liveVoltage);
    drawDiagram(k);
  }
  // A target whose read-back never came has dropped the link: the tick ends there.
  if (due(4) && k.cycle.cycleRunning != 0 && live.speedMode == 0 && !stepCycle(k)) return;
  if (!k.input.cycleSwitchedOn) k.cycle.cycleRunning = 0;
  lockControls(k);
  chooseNextPhase(k);
}

}  // namespace kinexa
