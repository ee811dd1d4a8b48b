#include "record/cycle_program.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/bilingual_text.h"
#include "params/display.h"
#include "params/store.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kPositions = 5;
constexpr int kTargetReplyLength = 10;
constexpr int kTargetDigits = 7;
constexpr int kAckLength = 2;
constexpr std::uint32_t kAnswerWaitMs = 100;
constexpr std::uint32_t kErrorReplyWaitMs = 50;
constexpr std::uint32_t kRefusalQuietMs = 20;
constexpr std::uint32_t kRefusalLongestMs = 200;
constexpr int kSettleCalls = 5;  // the first calls after a send never look at the drive
constexpr std::array<int, 6> kDelayTicks = {10, 50, 100, 200, 300, 600};

struct CycleRow {
  C label, shown, entry, set, delayLabel, delayList;
};
constexpr std::array<CycleRow, kPositions> kRows = {{
    {C::Label104, C::Memo50, C::Memo51, C::Button46, C::Label109, C::ComboBox20},
    {C::Label105, C::Memo53, C::Memo75, C::Button47, C::Label110, C::ComboBox21},
    {C::Label106, C::Memo83, C::Memo84, C::Button48, C::Label111, C::ComboBox22},
    {C::Label107, C::Memo85, C::Memo86, C::Button49, C::Label112, C::ComboBox23},
    {C::Label108, C::Memo87, C::Memo88, C::Button50, C::Label113, C::ComboBox24},
}};

const CycleRow& row(int n) {
  return kRows[static_cast<std::size_t>(n - 1)];
}

std::int32_t delayIndex(const Kinexa& k, int n) {
  return k.settings.cycleDelayIndices[static_cast<std::size_t>(n - 1)];
}

// Delays 3 to 5 have "OFF" as item 0, which switches that position and the ones after off.
bool delayOn(const Kinexa& k, int n) {
  return delayIndex(k, n) != 0;
}

// Rows 3 to 5 follow the delay list before them.
void enableRow(Kinexa& k, int n, bool on) {
  const CycleRow& r = row(n);
  for (C id : {r.label, r.shown, r.entry, r.set, r.delayLabel}) k.window.setEnabled(id, on);
}

// The progress field: the position the drive goes to, or the seconds of delay left.
void showProgress(Kinexa& k) {
  const CycleProgram& cycle = k.cycle;
  char shown[24];
  if (cycle.delaySecondsShown >= 0)
    std::snprintf(shown, sizeof shown, " --> %d s", cycle.delaySecondsShown);
  else
    std::snprintf(shown, sizeof shown, " --> POS %d", cycle.positionShown);
  k.window.setCaption(kCycleProgressField, shown);
}

void showCount(Kinexa& k) {
  char text[24];
  std::snprintf(text, sizeof text, "%d ", k.cycle.cycleCount);
  k.window.setCaption(kCycleCountField, text);
}

// The drive's answer as a message shows it: its trailer and padding cut, control bytes as
// '?'; "no answer" when nothing came.
std::string answerText(const std::string& reply, int languageIndex) {
  constexpr BilingualText<16> kNoAnswer = {"keine Antwort", "no answer"};
  std::string shown = reply;
  while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n' || shown.back() == ' '))
    shown.pop_back();
  if (shown.empty()) return std::string(kNoAnswer.view(languageIndex));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

// Sends a command and takes what the drive answers, as the blocking send waits for it (up
// to 100 ms for the 2-byte answer); the rest of an error reply is given 50 ms to arrive, so
// that the operator sees it whole. The receive queue is purged afterwards.
std::string sendForAnswer(Kinexa& k, const std::string& text, const std::string& data) {
  SerialPort& port = k.port;
  purgeReceive(port);
  for (char c : text) writeByte(port, static_cast<std::uint8_t>(c));
  for (char c : data) writeByte(port, static_cast<std::uint8_t>(c));
  std::string reply;
  // Only the answer's own bytes: junk behind it is purged with the rest.
  const auto take = [&](int count) {
    waitForBytes(port, count, reply.empty() ? kAnswerWaitMs : kErrorReplyWaitMs);
    for (int n = std::min(queuedByteCount(port), count); n > 0; --n) {
      const int byte = readByte(port);
      if (byte < 0) break;
      reply.push_back(static_cast<char>(byte & 0xFF));
    }
  };
  take(kAckLength);
  // A refusal is as long as the drive makes it: all of it is taken, so that none of it is
  // taken for the next command's answer.
  if (isErrorReply(reply)) reply += takeUntilQuiet(port, kRefusalQuietMs, kRefusalLongestMs, 14);
  purgeReceive(port);
  return reply;
}

// Ends the program for a reason of its own: nothing more goes to the drive, and the status
// bar names the position, the target and the drive's answer.
void stopCycle(Kinexa& k, CycleStop reason, int n, std::string target, std::string reply) {
  CycleProgram& cycle = k.cycle;
  cycle.cycleRunning = 0;
  cycle.stopReason = reason;
  cycle.stopPosition = n;
  cycle.stopTarget = std::move(target);
  cycle.stopReply = std::move(reply);
  showMessage(k, cycleStopText(k, k.settings.languageIndex));
}

// Sends target n: the target, its read-back into Memo2, then the start. The start goes out
// only when the drive acknowledged the target and reads back exactly it; otherwise the
// program stops. False when the read-back did not come: the link is dropped.
bool sendTarget(Kinexa& k, int n) {
  k.cycle.stopReason = CycleStop::None;
  const std::int32_t position = k.settings.cyclePositions[static_cast<std::size_t>(n - 1)];
  if (position < -kCyclePositionLimit || position > kCyclePositionLimit) {
    // A position the target field cannot take (a damaged settings file) would reach the
    // drive cut short, as another target: the program stops instead of moving there.
    stopCycle(k, CycleStop::PositionOutOfRange, n, std::to_string(position), {});
    return true;
  }
  const int model = k.link.modelCode;
  const std::string target = cycleTargetText(position);
  const std::string answer = sendForAnswer(k, parameterCommand(model, 'F', 0), target);
  if (!isAcknowledgement(answer)) {
    stopCycle(k, CycleStop::TargetNotTaken, n, target, answer);
    return true;
  }
  if (!exchangeNow(k, parameterCommand(model, 'e', 0), kTargetReplyLength)) {
    dropLink(k);
    return false;
  }
  const std::string_view readBack(k.exchange.replyBuffer.data(), kTargetReplyLength);
  if (!isSignedField(readBack, kTargetDigits)) {
    // Not a target at all: neither kept nor shown.
    stopCycle(k, CycleStop::TargetNotHeld, n, target, std::string(readBack));
    return true;
  }
  // The read-back is the drive's target: shown in Memo2, never stored in e-row 0.
  showTargetReadBack(k);
  if (readBack.substr(0, target.size()) != target) {
    stopCycle(k, CycleStop::TargetNotHeld, n, target, std::string(readBack.substr(0, 8)));
    return true;
  }
  const std::string started = sendForAnswer(k, "m", {});
  k.cycle.startSentMs = k.clock.nowMs();
  if (!isAcknowledgement(started)) {
    stopCycle(k, CycleStop::StartNotTaken, n, target, started);
    return true;
  }
  k.cycle.positionShown = n;
  k.cycle.delaySecondsShown = -1;
  showProgress(k);
  k.cycle.cycleStep += 1;
  if (n == 1) k.cycle.cycleCount += 1;
  k.cycle.settleCalls = 0;
  showCount(k);
  return true;
}

// Waits for "in position" after target n, then loads the delay of its list.
void waitForTarget(Kinexa& k, int n) {
  CycleProgram& cycle = k.cycle;
  if (cycle.settleCalls++ < kSettleCalls) return;
  if (k.live.inPosition == 0) {
    const std::int64_t waited = k.clock.nowMs() - cycle.startSentMs;
    if (cycle.settleLimitMs > 0 && waited >= cycle.settleLimitMs) {
      const std::int32_t position = k.settings.cyclePositions[static_cast<std::size_t>(n - 1)];
      stopCycle(k, CycleStop::NotReached, n, cycleTargetText(position), {});
      return;
    }
    showCount(k);
    return;
  }
  cycle.cycleStep += 1;
  const int index = delayIndex(k, n);
  // Delays 1 and 2 list no "OFF"; an "OFF" delay leaves the count as it is.
  const int delay = n <= 2 ? index : index - 1;
  if (delay >= 0 && delay < static_cast<int>(kDelayTicks.size()))
    k.link.delayTicks = kDelayTicks[static_cast<std::size_t>(delay)];
  showCount(k);
}

// Counts the delay after target n down; at 0 goes on to the next position switched on.
void countDelay(Kinexa& k, int n) {
  CycleProgram& cycle = k.cycle;
  if (k.link.delayTicks == 0) {
    const bool next = n <= 1 || (n < kPositions && delayOn(k, n + 1));
    cycle.cycleStep = next ? 3 * n : 0;
  }
  cycle.delaySecondsShown = k.link.delayTicks / 10;
  showProgress(k);
  showCount(k);
}

}  // namespace

std::int64_t parseCycleNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // Eight characters never overflow; the limit keeps longer texts harmless too.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    if (value < 100000000000LL) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

std::string cycleTargetText(std::int32_t position) {
  const long magnitude = position < 0 ? -static_cast<long>(position) : position;
  char field[24];
  std::snprintf(field, sizeof field, "%c%7ld", position < 0 ? '-' : '+', magnitude);
  std::string target(field);
  target.resize(8);
  for (std::size_t i = 1; i < target.size(); ++i)
    if (target[i] == ' ') target[i] = '0';
  return target;
}

void refreshCyclePage(Kinexa& k) {
  AppSettings& s = k.settings;
  WindowModel& w = k.window;
  for (int n = 1; n <= kPositions; ++n)
    w.setCaption(row(n).shown, std::to_string(s.cyclePositions[static_cast<std::size_t>(n - 1)]));
  // Indices a settings file left out of range (compared unsigned, so negatives are caught).
  for (int n = 1; n <= kPositions; ++n) {
    std::int32_t& index = s.cycleDelayIndices[static_cast<std::size_t>(n - 1)];
    if (n <= 2 && static_cast<std::uint32_t>(index) > 5) index = 2;
    if (n > 2 && static_cast<std::uint32_t>(index) > 6) index = 0;
  }
  for (int n = 1; n <= kPositions; ++n)
    w.setItemIndex(row(n).delayList, s.cycleDelayIndices[static_cast<std::size_t>(n - 1)]);
  // Each of delays 3 and 4 switches the rows after it: "OFF" turns them off and their
  // delays with them.
  for (int n = 3; n <= 4; ++n) {
    const bool on = delayOn(k, n);
    enableRow(k, n, on);
    w.setEnabled(row(n + 1).delayList, on);
    if (!on) {
      for (int later = n + 1; later <= kPositions; ++later) {
        w.setItemIndex(row(later).delayList, 0);
        s.cycleDelayIndices[static_cast<std::size_t>(later - 1)] = 0;
      }
    }
  }
  enableRow(k, 5, delayOn(k, 5));
}

void setCyclePosition(Kinexa& k, int n) {
  if (n < 1 || n > kPositions) return;
  const std::int64_t value =
      parseCycleNumber(k.input.cycleEntries[static_cast<std::size_t>(n - 1)]);
  if (value < -kCyclePositionLimit || value > kCyclePositionLimit) {
    // The row, then the number typed.
    constexpr BilingualText<80> kNotSet = {
        "  Position %1 nicht gesetzt: %2 liegt au\xDF"
        "erhalb von -9999999 bis +9999999",
        "  Position %1 not set: %2 is outside -9999999 to +9999999"};
    showMessage(
        k, fillText(kNotSet, k.settings.languageIndex, {std::to_string(n), std::to_string(value)}));
    refreshCyclePage(k);
    return;
  }
  k.settings.cyclePositions[static_cast<std::size_t>(n - 1)] = static_cast<std::int32_t>(value);
  refreshCyclePage(k);
}

void chooseCycleDelay(Kinexa& k, int n) {
  if (n < 1 || n > kPositions) return;
  k.settings.cycleDelayIndices[static_cast<std::size_t>(n - 1)] =
      k.window.state(row(n).delayList).itemIndex;
  refreshCyclePage(k);
}

bool stepCycle(Kinexa& k) {
  int step = k.cycle.cycleStep;
  if (step < 0 || step > 14) step = 14;  // any other value counts as the last delay
  const int n = step / 3 + 1;
  switch (step % 3) {
    case 0:
      return sendTarget(k, n);
    case 1:
      waitForTarget(k, n);
      return true;
    default:
      countDelay(k, n);
      return true;
  }
}

// Each with the position's row and target; the drive's answer or the seconds waited third.
using StopText = BilingualText<80>;
constexpr StopText kOutOfRange = {"  Zyklus gestoppt: Position %1 ung\xFCltig (%2)",
                                  "  Cycle stopped: position %1 out of range (%2)"};
constexpr StopText kTargetNotTaken = {
    "  Zyklus gestoppt: Position %1 (%2) vom Antrieb nicht angenommen: %3",
    "  Cycle stopped: the drive did not take position %1 (%2): %3"};
constexpr StopText kTargetNotHeld = {
    "  Zyklus gestoppt: Position %1 (%2) gesendet, der Antrieb h\xE4lt %3",
    "  Cycle stopped: position %1 (%2) sent, the drive holds %3"};
constexpr StopText kStartNotTaken = {
    "  Zyklus gestoppt: Start zu Position %1 (%2) vom Antrieb nicht angenommen: %3",
    "  Cycle stopped: the drive did not start to position %1 (%2): %3"};
constexpr StopText kNotReached = {
    "  Zyklus gestoppt: Position %1 (%2) nicht innerhalb von %3 s erreicht",
    "  Cycle stopped: position %1 (%2) not reached within %3 s"};

std::string cycleStopText(const Kinexa& k, int languageIndex) {
  const CycleProgram& cycle = k.cycle;
  const std::string n = std::to_string(cycle.stopPosition);
  const std::string& target = cycle.stopTarget;
  const std::string answer = answerText(cycle.stopReply, languageIndex);
  switch (cycle.stopReason) {
    case CycleStop::None:
      return {};
    case CycleStop::PositionOutOfRange:
      return fillText(kOutOfRange, languageIndex, {n, target});
    case CycleStop::TargetNotTaken:
      return fillText(kTargetNotTaken, languageIndex, {n, target, answer});
    case CycleStop::TargetNotHeld:
      return fillText(kTargetNotHeld, languageIndex, {n, target, answer});
    case CycleStop::StartNotTaken:
      return fillText(kStartNotTaken, languageIndex, {n, target, answer});
    case CycleStop::NotReached:
      return fillText(kNotReached, languageIndex,
                      {n, target, std::to_string((cycle.settleLimitMs + 999) / 1000)});
  }
  return {};
}

int cycleDelaySeconds(const Kinexa& k, int n) {
  if (n < 1 || n > kPositions) return 0;
  // Delays 1 and 2 list no "OFF".
  const int delay = n <= 2 ? delayIndex(k, n) : delayIndex(k, n) - 1;
  if (delay < 0 || delay >= static_cast<int>(kDelayTicks.size())) return 0;
  return kDelayTicks[static_cast<std::size_t>(delay)] / 10;
}

void bindCycleEntries(Kinexa& k) {
  for (int n = 1; n <= kPositions; ++n) {
    std::string& typed = k.input.cycleEntries[static_cast<std::size_t>(n - 1)];
    typed.assign(1, '0');  // the field's first text, as the window shows it
    const ControlId entry = row(n).entry;
    k.window.bind(entry, ControlEvent::Change,
                  [&k, &typed, entry] { typed = k.window.state(entry).caption; });
  }
}

}  // namespace kinexa
