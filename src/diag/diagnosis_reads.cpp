#include "diag/diagnosis_reads.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "diag/diagnostic_values.h"
#include "diag/failure_memory.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kFailureTickLimit = 5;
constexpr int kFailureLetterReplyLength = 12;

constexpr std::array kDiagnosisButtons = {kResetFailureButton, kClearFailuresButton,
                                          kFailureExportButton, kTerminalButton};

// "j00" to "j10".
std::string failureCodeCommand(int row) {
  char text[16];
  std::snprintf(text, sizeof text, "j%02d", row);
  return text;
}

std::int32_t replyNumber(const Kinexa& k, int digits) {
  return parseDecimal(std::string_view(k.exchange.replyBuffer.data(), digits));
}

bool motionGoesOn(const Kinexa& k) {
  return k.live.driveMoving == 1 || k.cycle.cycleRunning == 1;
}

// One step of the model's diagnostic reads: the read diagRow counts to is sent, or its
// reply taken. Returns the read whose reply is in replyBuffer, nullptr while waiting (or
// after the link was dropped). diagRow then counts on; `last` tells that it was the last.
const DiagnosticRead* diagnosticReadStep(Kinexa& k, bool& last) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const auto reads = profile.diagnosticReads;
  int& index = k.link.diagRow;
  if (index < 0 || index >= static_cast<int>(reads.size())) index = 0;
  if (reads.empty()) {
    dropLink(k);
    return nullptr;
  }
  const DiagnosticRead& read = reads[index];
  if (exchangeStep(k, read.read.command, read.read.length, profile.diagnosisTickLimit) !=
      kPollComplete)
    return nullptr;
  index += 1;
  last = index >= static_cast<int>(reads.size());
  if (last) index = 0;
  return &read;
}

// Phases ReadDiagnostics and ReadDiagnosticsModel8: the model's values, one per
// completed exchange, each kept in its row; then the failure memory unless the drive moves.
void readDiagnosticRow(Kinexa& k) {
  bool last = false;
  const DiagnosticRead* read = diagnosticReadStep(k, last);
  if (read == nullptr) return;
  std::memcpy(k.diagnostics.diagnosticRows[read->row].data(), k.exchange.replyBuffer.data(),
              kDiagnosticRowSize);
  if (!last) return;
  k.link.linkPhase = motionGoesOn(k) ? LinkPhase::Poll : LinkPhase::ReadFailureCodes;
  showDiagnosticValues(k);
  k.diagnostics.failRow = 0;
  // The letter form is read even while the drive moves.
  if (letterFailureForm(k)) k.link.linkPhase = LinkPhase::ReadFailureLetters;
}

// Phase ReadDiagnosticsModel7: four values, shown as they come, then the failure letters.
void readDiagnosticValueModel7(Kinexa& k) {
  bool last = false;
  const DiagnosticRead* read = diagnosticReadStep(k, last);
  if (read == nullptr) return;
  showModel7DiagnosticValue(k, read->row);
  if (last) k.link.linkPhase = LinkPhase::ReadFailureLetters;
}

// Phase ReadFailureCodes: "j00" to "j10", one per completed exchange.
void readFailureCode(Kinexa& k) {
  int& row = k.diagnostics.failRow;
  if (row < 0 || row >= kFailureCodeRows) row = 0;
  if (exchangeStep(k, failureCodeCommand(row), kFailureCodeRowSize, kFailureTickLimit) !=
      kPollComplete)
    return;
  std::memcpy(k.diagnostics.failureCodeRows[row].data(), k.exchange.replyBuffer.data(),
              kFailureCodeRowSize);
  row += 1;
  if (row < kFailureCodeRows) return;
  k.link.linkPhase = LinkPhase::Poll;
  noteFailureMemoryDrive(k);
  showFailureCodes(k);
  row = 0;
}

// Phase ReadFailureLetters: all ten letters in one "j1" read.
void readFailureLetters(Kinexa& k) {
  if (exchangeStep(k, "j1", kFailureLetterReplyLength, kFailureTickLimit) != kPollComplete) return;
  std::memcpy(k.diagnostics.failureLetters.data(), k.exchange.replyBuffer.data(),
              kFailureLetterCount);
  k.link.linkPhase = LinkPhase::Poll;
  noteFailureMemoryDrive(k);
  showFailureLetters(k);
}

}  // namespace

bool diagnosisPageShown(const Kinexa& k) {
  // The diagnosis page at tab index 3, that is while all pages are shown: the terminal hides
  // the others and keeps the line to itself.
  return k.input.page == MainPage::Diagnosis && k.link.terminalMode == 0;
}

bool readLiveDiagnostics(Kinexa& k) {
  LiveValues& live = k.live;
  const bool moving = live.driveMoving != 0 || k.cycle.cycleRunning != 0;
  const bool rotation = moving && diagnosisPageShown(k);
  if (k.link.terminalMode != 0) {
    // The terminal starting: its button must end it whatever the drive does, and the
    // failure-memory buttons stay off as the terminal left them.
    for (ControlId button : kDiagnosisButtons)
      k.window.setEnabled(button, button == kTerminalButton);
  } else {
    for (ControlId button : kDiagnosisButtons) k.window.setEnabled(button, !rotation);
  }
  if (!rotation) return true;
  if (live.diagLiveStep < 0 || live.diagLiveStep > 2) live.diagLiveStep = 0;
  const ValueRead& read = driveProfile(k.link.modelCode).liveDiagnostics[live.diagLiveStep];
  if (hasValue(read)) {
    if (!exchangeNow(k, read.command, read.length, read.purge)) return false;
    // Junk, or a reply shifted by it, leaves the last value shown. A refusal is shown as the
    // diagnosis rows show it.
    const std::string_view reply(k.exchange.replyBuffer.data(),
                                 static_cast<std::size_t>(read.length));
    if (isErrorReply(reply) || replyUsable(k, read.command, reply))
      showLiveDiagnosticValue(k, live.diagLiveStep, replyNumber(k, read.digits));
  }
  live.diagLiveStep = live.diagLiveStep >= 2 ? 0 : live.diagLiveStep + 1;
  return true;
}

void diagnosisStep(Kinexa& k) {
  // A terminal starting: the read-out ends with the exchange in hand, so that the poll hands
  // the stop over at once and the terminal never takes over a diagnosis read.
  if (k.link.terminalMode > 1 && k.exchange.exchangeOpen == 0) {
    k.link.linkPhase = LinkPhase::Poll;
    return;
  }
  switch (k.link.linkPhase) {
    case LinkPhase::ReadDiagnostics:
    case LinkPhase::ReadDiagnosticsModel8:
      return readDiagnosticRow(k);
    case LinkPhase::ReadDiagnosticsModel7:
      return readDiagnosticValueModel7(k);
    case LinkPhase::ReadFailureCodes:
      return readFailureCode(k);
    case LinkPhase::ReadFailureLetters:
      return readFailureLetters(k);
    default:
      return dropLink(k);
  }
}

}  // namespace kinexa
