// The link state machine: one step per timer tick. It searches the drive over the baud
// rates, identifies its model, reads its identification rows and hands over to the
// parameter read-out and the cyclic poll; any lost reply sends it back to the search.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kinexa {

struct Kinexa;

constexpr int kIdentityRows = 9;
constexpr int kIdentityRowSize = 11;  // 10 reply bytes and a zero
constexpr int kSearchTickLimit = 5;
constexpr int kSearchIntervalMs = 100;
constexpr int kFastIntervalMs = 20;  // identification and read-out

// Phases of linkPhase.
enum LinkPhaseValue {
  kPhaseStartSearch = 0,
  kPhaseProbeFirst = 1,  // 1 to 5: probe at searchBaudRate(phase)
  kPhaseProbeLast = 5,
  kPhaseRestartSearch = 6,
  kPhaseIdentify = 10,
  kPhaseReadE = 30,
  kPhaseReadG = 31,
  kPhaseReadGModel8 = 32,
  kPhasePoll = 100,
};

struct LinkState {
  int linkPhase = 0;
  int pendingRequest = 0;
  int modelCode = 0;
  int identityRow = 0;
  std::array<std::array<char, kIdentityRowSize>, kIdentityRows> identityBuffer{};
  int terminalMode = 0;  // 0 off, 1 on, above 1 ticks before the terminal takes over
  int delayTicks = 0;    // remaining delay of the cycle program
  int diagRow = 0;       // diagnosis read counter of the poll
};

// The model table: identification text, characters compared, last identification row.
struct DriveModel {
  int modelCode;
  const char* name;
  int comparedChars;
  int lastIdentityRow;
};
const DriveModel* findDriveModel(int modelCode);
const char* modelName(int modelCode);  // "" for 0 or an unknown code

int searchBaudRate(int phase);  // 9600 for phase 1 .. 115200 for phases 5 and 6

// The tick: the only entry into the state machine.
void driveLinkTick(Kinexa& k);
// What a phase without a step of its own does: close the port and search again.
void unknownPhase(Kinexa& k);

// The text of identification row `row`, up to its first zero byte.
std::string identityRowText(const Kinexa& k, int row);
std::string buildIdentityLine(const Kinexa& k);

}  // namespace kinexa
