// The phases of the link state machine. One tick runs one step of the phase in linkPhase.
// An operator request is left in pendingRequest as the phase that serves it, so request
// codes and phases share their numbers.
#pragma once

namespace kinexa {

enum class LinkPhase : int {
  // Search: open at each rate in turn and probe with "a0".
  StartSearch = 0,
  Probe9600 = 1,
  Probe19200 = 2,
  Probe38400 = 3,
  Probe57600 = 4,
  Probe115200 = 5,
  RestartSearch = 6,  // after the last rate, or a first reply that names no model

  Identify = 10,  // the identification rows, one per tick

  // Read-out of the whole parameter set after identification.
  ReadE = 30,
  ReadG = 31,
  ReadGModel8 = 32,

  Poll = 100,  // the cyclic poll of the live values

  // Operator requests: drive commands and the set-point.
  SendSetPoint = 120,
  Start = 121,
  Stop = 122,
  FastStop = 123,
  DirectionPositive = 124,
  DirectionNegative = 125,
  PositioningMode = 126,
  SpeedMode = 127,
  PositionDirect = 128,
  PositionLoopPositive = 129,
  PositionLoopNegative = 130,
  ReleaseMotor = 133,
  ResetFailure = 134,
  ClearFailureMemory = 135,
  ResetAllParameters = 136,
  ResetStandardParameters = 137,
  ResetControllerParameters = 138,
  ResetDisplayParameters = 139,
  Calibrate = 140,
  SoftwareReset = 141,
  ReadSetPoint = 145,  // the set-point as the drive holds it after a change

  // Diagnosis and failure memory, while the diagnosis page is shown and the drive rests.
  ReadDiagnostics = 150,
  ReadFailureCodes = 151,
  ReadFailureLetters = 152,
  ReadDiagnosticsModel7 = 154,
  ReadDiagnosticsModel8 = 155,

  // A parameter write and the re-read of its family.
  SendEWrite = 210,
  ReReadE = 211,
  SendGWrite = 220,
  ReReadG = 221,
  ReReadGModel8 = 222,

  // A parameter file load: one write per tick, then (when the operator asks) one read back
  // per tick; the poll pauses meanwhile.
  LoadWrite = 240,
  LoadReadBack = 241,
};

// pendingRequest when no request waits.
inline constexpr LinkPhase kNoRequest = LinkPhase::StartSearch;

constexpr int phaseNumber(LinkPhase phase) {
  return static_cast<int>(phase);
}

// The probe phase of the n-th rate of the search (0 for 9600 baud).
constexpr LinkPhase probePhase(int rateIndex) {
  return static_cast<LinkPhase>(phaseNumber(LinkPhase::Probe9600) + rateIndex);
}

constexpr bool isProbePhase(LinkPhase phase) {
  return phase >= LinkPhase::Probe9600 && phase <= LinkPhase::Probe115200;
}

// Phases of the search and identification: no drive is known to answer yet.
constexpr bool isSearchPhase(LinkPhase phase) {
  return phase <= LinkPhase::RestartSearch;
}

}  // namespace kinexa
