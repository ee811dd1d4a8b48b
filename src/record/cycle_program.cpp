#include "record/cycle_program.h"

#include <array>
#include <cstdio>

#include "params/display.h"
#include "params/store.h"
#include "protocol/exchange.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kPositions = 5;
constexpr int kTargetReplyLength = 10;
constexpr int kAckLength = 2;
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

// Delays 3 to 5 have "OFF" as item 0, which switches that position and the ones after off.
bool delayOn(const Kinexa& k, int n) {
  return k.window.state(row(n).delayList).itemIndex != 0;
}

// Rows 3 to 5 follow the delay list before them.
void enableRow(Kinexa& k, int n, bool on) {
  const CycleRow& r = row(n);
  for (C id : {r.label, r.shown, r.entry, r.set, r.delayLabel}) k.window.setEnabled(id, on);
}

void showCount(Kinexa& k) {
  char text[24];
  std::snprintf(text, sizeof text, "%d ", k.cycle.cycleCount);
  k.window.setCaption(C::Memo94, text);
}

const char* text(const Kinexa& k, const char* german, const char* english) {
  return k.settings.languageIndex == 1 ? english : german;
}

// Sends target n: the target, its read-back into Memo2, then the start. False when the
// read-back did not come: the link is dropped.
bool sendTarget(Kinexa& k, int n) {
  const std::int32_t position = k.settings.cyclePositions[static_cast<std::size_t>(n - 1)];
  if (position < -kCyclePositionLimit || position > kCyclePositionLimit) {
    // A position the target field cannot take (a damaged settings file) would reach the
    // drive cut short, as another target: the program stops instead of moving there.
    k.cycle.cycleRunning = 0;
    char note[96];
    std::snprintf(note, sizeof note,
                  text(k, "  Zyklus gestoppt: Position %d ung\xFCltig (%ld)",
                       "  Cycle stopped: position %d out of range (%ld)"),
                  n, static_cast<long>(position));
    k.window.setPanelText(C::StatusBar1, 1, note);
    return true;
  }
  const int model = k.link.modelCode;
  const std::string target = cycleTargetText(position);
  sendCommandBlocking(k, parameterCommand(model, 'F', 0),
                      reinterpret_cast<const std::uint8_t*>(target.data()),
                      static_cast<int>(target.size()), kAckLength);
  if (!exchangeNow(k, parameterCommand(model, 'e', 0), kTargetReplyLength)) {
    dropLink(k);
    return false;
  }
  // The read-back is the drive's target: kept in e-row 0 like every read of it, shown in Memo2.
  storeReply(k, Family::E, 0);
  showTarget(k);
  sendCommandBlocking(k, "m", nullptr, 0, kAckLength);
  char shown[16];
  std::snprintf(shown, sizeof shown, " --> POS %d", n);
  k.window.setCaption(C::Memo89, shown);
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
    showCount(k);
    return;
  }
  cycle.cycleStep += 1;
  const int index = k.window.state(row(n).delayList).itemIndex;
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
  char shown[24];
  std::snprintf(shown, sizeof shown, " --> %d s", k.link.delayTicks / 10);
  k.window.setCaption(C::Memo89, shown);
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
  const std::int64_t value = parseCycleNumber(k.window.state(row(n).entry).caption);
  if (value < -kCyclePositionLimit || value > kCyclePositionLimit) {
    char note[128];
    std::snprintf(note, sizeof note,
                  text(k,
                       "  Position %d nicht gesetzt: %lld liegt au\xDF"
                       "erhalb von -9999999 bis +9999999",
                       "  Position %d not set: %lld is outside -9999999 to +9999999"),
                  n, static_cast<long long>(value));
    k.window.setPanelText(C::StatusBar1, 1, note);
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

std::string cycleProgressText(const Kinexa& k) {
  std::string progress = k.window.state(C::Memo89).caption;
  progress.append("  Z/C: ").append(k.window.state(C::Memo94).caption);
  return progress;
}

}  // namespace kinexa
