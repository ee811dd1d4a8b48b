/*
 * Every tick moves the state in k.link.linkPhase by at most one step. The search opens the port at
 * one rate after another until "a0" is answered, the reply gives the model, and the model's
 * profile says which identity rows to read. From there the phase goes to the parameter read-out
 * or, with skipReadOut, straight to the poll. The later phases are only dispatched here; their
 * steps belong to the read-out, poll, request, diagnosis and parameter modules. All steps share
 * one exchange and its tick count, so a probe ends its exchange before another phase or rate uses
 * it.
 */
#include "link/drive_link.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "diag/diagnosis_reads.h"
#include "diag/terminal.h"
#include "link/link_view.h"
#include "link/parameter_load_phases.h"
#include "link/poll.h"
#include "link/requests.h"
#include "params/model_controls.h"
#include "params/readout.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"
#include "state/request_queue.h"

namespace kinexa {

namespace {

// The order is that of the probe phases: an index here and the distance of a phase from Probe9600
// are the same number, so a rate added or moved needs its phase added or moved too.
constexpr std::array<int, 5> kSearchBaudRates = {9600, 19200, 38400, 57600, 115200};
constexpr int kProbeReplyLength = 10;

std::string searchingText(int baudRate) {
  std::string text = "  Searching... ";
  text.append(std::to_string(baudRate));
  text.append(" Baud");
  return text;
}

// Copies a full row whatever the length of the reply, so bytes after a short reply are what the
// buffer held there. The closing zero is what lets identityRowText read the row as a C string.
void storeIdentityRow(Kinexa& k, int row) {
  auto& target = k.link.identityBuffer[std::clamp(row, 0, kIdentityRows - 1)];
  std::copy_n(k.exchange.replyBuffer.begin(), kIdentityRowSize - 1, target.begin());
  target[kIdentityRowSize - 1] = '\0';
}

// Closes the port and goes back to the start of the search.
void restartSearch(Kinexa& k) {
  closePort(k.port);
  k.link.linkPhase = LinkPhase::StartSearch;
}

// A rate that is not in the list gives 0, so the search then begins at 9600; 38400 gives 2.
int searchRateIndex(int baudRate) {
  for (std::size_t i = 0; i < kSearchBaudRates.size(); ++i)
    if (kSearchBaudRates[i] == baudRate) return static_cast<int>(i);
  return 0;
}

void startSearch(Kinexa& k) {
  // From the first rate on, or from the one asked for; the rates after it follow, then the
  // whole order again.
  const int first = searchRateIndex(k.link.firstSearchRate);
  // The first text of a search is spelled as the operators have always seen it.
  showStatusText(k,
                 first == 0 ? "  Seaching... 9600 Baud" : searchingText(kSearchBaudRates[first]));
  openDriveLink(k, kSearchBaudRates[first]);
  showPortState(k);
  discardRequests(k.link);
  k.exchange.ticksWaited = 0;
  k.link.linkPhase = probePhase(first);
  endExchange(k);
  // Code 0 means no model: it greys the live values through liveValuesCurrent, and it must be set
  // before the picture is chosen from it.
  k.link.modelCode = 0;
  showModelPicture(k);
  k.live.driveMoving = 0;
  k.cycle.cycleRunning = 0;
  // A lost link ends a jog for good: once the drive is back, the operator presses again.
  k.window.holdLost();
  k.live.jogMinusHeld = 0;
  k.live.jogPlusHeld = 0;
}

// Compares only the first comparedChars bytes of row 0, and the first profile that matches wins.
// Where one name begins like another, the order of identifiableModels therefore decides.
int identifyModel(const Kinexa& k) {
  const char* row0 = k.link.identityBuffer[0].data();
  for (const DriveProfile& profile : identifiableModels())
    if (std::memcmp(row0, profile.name, profile.comparedChars) == 0) return profile.modelCode;
  return 0;
}

void probe(Kinexa& k) {
  // A silent rate is no lost link: the search goes on at the next rate.
  const int result = pollCommand(k, "a0", kProbeReplyLength, kSearchTickLimit);
  if (result == kPollComplete) {
    endExchange(k);
    showStatusText(k, "  Reading motor type");
    k.link.linkPhase = LinkPhase::Identify;
    storeIdentityRow(k, 0);
    k.link.modelCode = identifyModel(k);
    showModelPicture(k);
    // Overrides the Identify set above: the next tick closes the port, and the one after starts
    // the search anew.
    if (k.link.modelCode == 0) k.link.linkPhase = LinkPhase::RestartSearch;
    k.window.setTabVisible(kPcmPage, driveProfile(k.link.modelCode).pcmPage);
    // Row 0 is read again with the profile's own command, replacing the probe's reply.
    k.link.identityRow = 0;
    k.window.setTimerInterval(kLinkTimer, kFastIntervalMs);
  } else if (result == kPollTimedOut) {
    closePort(k.port);
    // Relies on consecutive phase numbers: after Probe9600 the sum is Probe19200, whose index 1
    // opens 19200.
    k.link.linkPhase = static_cast<LinkPhase>(phaseNumber(k.link.linkPhase) + 1);
    endExchange(k);
    k.exchange.ticksWaited = 0;
    const int baudRate = searchBaudRate(k.link.linkPhase);
    openDriveLink(k, baudRate);
    showStatusText(k, searchingText(baudRate));
    showPortState(k);
  }
}

void readIdentityRow(Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const int row = k.link.identityRow;
  const IdentityRead* read = identityRead(profile, row);
  // A row the profile has no read for cannot be skipped; the link is dropped.
  if (read == nullptr) return dropLink(k);
  if (exchangeStep(k, read->command, read->replyLength, kSearchTickLimit) != kPollComplete) return;
  storeIdentityRow(k, row);
  k.link.identityRow += 1;
  // The last row is inclusive: with 3 as the last, rows 0 to 3 are read and the phase moves on
  // when the counter reaches 4.
  if (k.link.identityRow <= lastIdentityRow(profile)) return;
  k.link.linkPhase = LinkPhase::ReadE;
  showIdentityLine(k);
  k.params.eIndex = 0;
  k.link.diagRow = 0;
  applyModelControls(k);
  if (k.link.skipReadOut) {
    k.link.linkPhase = LinkPhase::Poll;
    k.window.setTimerInterval(kLinkTimer, kSearchIntervalMs);
  }
}

}  // namespace

int searchBaudRate(LinkPhase phase) {
  if (phase == LinkPhase::RestartSearch) return kSearchBaudRates.back();
  if (!isProbePhase(phase)) return kSearchBaudRates[0];
  return kSearchBaudRates[phaseNumber(phase) - phaseNumber(LinkPhase::Probe9600)];
}

std::string identityRowText(const Kinexa& k, int row) {
  if (row < 0 || row >= kIdentityRows) return {};
  return std::string(k.link.identityBuffer[row].data());
}

std::string buildIdentityLine(const Kinexa& k) {
  std::string line;
  for (const IdentityField& field : driveProfile(k.link.modelCode).identityLine) {
    line += field.label;
    line += identityRowText(k, field.row).substr(0, field.maxChars);
  }
  return line;
}

std::string driveSerialNumber(const Kinexa& k) {
  // A field labelled "SN", or one whose text says "SN ..." itself (the QM16LV's).
  for (const IdentityField& field : driveProfile(k.link.modelCode).identityLine) {
    std::string text = identityRowText(k, field.row).substr(0, field.maxChars);
    const bool labelled = std::string_view(field.label).find("SN") != std::string_view::npos;
    if (!labelled && text.rfind("SN ", 0) != 0) continue;
    if (!labelled) text.erase(0, 3);
    std::erase(text, ' ');
    return text;
  }
  return {};
}

namespace {

// One step of the phase in linkPhase.
void phaseStep(Kinexa& k) {
  LinkState& link = k.link;
  using P = LinkPhase;
  // There is no default, so a compiler that warns about unhandled enumerators can point out a
  // phase added without a step.
  switch (link.linkPhase) {
    case P::StartSearch:
      return startSearch(k);
    case P::Probe9600:
    case P::Probe19200:
    case P::Probe38400:
    case P::Probe57600:
    case P::Probe115200:
      return probe(k);
    case P::RestartSearch:
      return restartSearch(k);
    case P::Identify:
      return readIdentityRow(k);
    case P::ReadE:
    case P::ReadG:
    case P::ReadGModel8:
      return readOutStep(k);
    case P::Poll:
      return pollTick(k);
    case P::SendSetPoint:
    case P::Start:
    case P::Stop:
    case P::FastStop:
    case P::DirectionPositive:
    case P::DirectionNegative:
    case P::PositioningMode:
    case P::SpeedMode:
    case P::PositionDirect:
    case P::PositionLoopPositive:
    case P::PositionLoopNegative:
    case P::ReleaseMotor:
    case P::ResetFailure:
    case P::ClearFailureMemory:
    case P::ResetAllParameters:
    case P::ResetStandardParameters:
    case P::ResetControllerParameters:
    case P::ResetDisplayParameters:
    case P::Calibrate:
    case P::SoftwareReset:
    case P::ReadSetPoint:
      return requestStep(k);
    case P::ReadDiagnostics:
    case P::ReadFailureCodes:
    case P::ReadFailureLetters:
    case P::ReadDiagnosticsModel7:
    case P::ReadDiagnosticsModel8:
      return diagnosisStep(k);
    case P::SendEWrite:
    case P::ReReadE:
    case P::SendGWrite:
    case P::ReReadG:
    case P::ReReadGModel8:
      return parameterWriteStep(k);
    case P::LoadWrite:
    case P::LoadReadBack:
      return parameterLoadStep(k);
  }
  // A phase without a step of its own: drop everything and search again.
  dropLink(k);
}

}  // namespace

void driveLinkTick(Kinexa& k) {
  LinkState& link = k.link;
  beforeLinkStep(k);
  // The early return keeps the tick counts and the phase as they are while the terminal works.
  if (link.terminalMode == 1) {
    terminalStep(k);
    showLiveness(k);  // grey: nothing is read while the terminal has the line
    link.terminalHadLine = true;
    return;
  }
  if (link.terminalHadLine) {
    // The terminal gave the line back: the values the model has are live again.
    link.terminalHadLine = false;
    // Needed because showLiveness greys the diagnostic values too but does not enable them again
    // by itself.
    if (liveValuesCurrent(k)) applyModelControls(k);
  }
  // Values above 1 count down to the terminal: 3 becomes 2, and at 2 the received bytes are purged
  // before it becomes 1. The phases still step on these ticks.
  if (link.terminalMode > 1) {
    if (link.terminalMode == 2) purgeReceive(k.port);
    link.terminalMode -= 1;
  }
  k.exchange.ticksWaited += 1;
  if (link.delayTicks != 0) link.delayTicks -= 1;
  phaseStep(k);
  // Both displays come after the step, since it can change the phase or leave a note to show.
  showLiveness(k);
  showRequestNote(k);
}

}  // namespace kinexa
