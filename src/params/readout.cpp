#include "params/readout.h"

#include <span>

#include "app/kinexa.h"
#include "app/texts.h"
#include "app/window_design.h"
#include "params/display.h"

namespace kinexa {

namespace {

constexpr int kReadTickLimit = 5;
constexpr int kSetReplyLength = 2;
constexpr const char* kReadingText = "  Reading parameters...";

// A number the read-out jumps over: the one after `from` is read as `to`.
struct Skip {
  int from;
  int to;
};

// Model 8's g-numbers come in blocks; between them it jumps ahead.
constexpr Skip kModel8Skips[] = {
    {6, 7},   {12, 13}, {14, 15}, {19, 25}, {26, 27},  {36, 39},   {40, 41},   {45, 46},   {47, 48},
    {53, 54}, {55, 60}, {62, 70}, {72, 80}, {83, 100}, {107, 120}, {127, 140}, {147, 160},
};

// Each rule looks at what the rules before it left, so 35 goes to 36 and then to 39.
int applySkips(int m, std::span<const Skip> skips) {
  for (const Skip& skip : skips)
    if (m == skip.from) m = skip.to;
  return m;
}

void setStatusText(Kinexa& k, const std::string& text) {
  k.window.setPanelText(ControlId::StatusBar1, 0, text);
}

// A reply that never came: drop the link and search again. Rows stored so far stay.
void loseLink(Kinexa& k) {
  closePort(k.port);
  k.link.linkPhase = kPhaseStartSearch;
}

enum class ReadResult { Waiting, Stored, FamilyDone, Lost };

// One tick of reading the e- or g-number the read-out asks for next: sends its read or
// stores its reply and moves on to the next number.
ReadResult readNextRow(Kinexa& k, Family family, GPass pass) {
  const int model = k.link.modelCode;
  const bool eFamily = family == Family::E;
  int& index = eFamily ? k.params.eIndex : k.params.gIndex;
  const int result = pollCommand(k, parameterCommand(model, eFamily ? 'e' : 'g', index),
                                 eFamily ? kERowSize : kGRowSize, kReadTickLimit);
  if (result == kPollTimedOut) {
    loseLink(k);
    return ReadResult::Lost;
  }
  if (result != kPollComplete) return ReadResult::Waiting;
  storeReply(k, family, index);
  index = eFamily ? nextENumber(model, index) : nextGNumber(model, index, pass);
  const int last = eFamily ? lastENumber(model) : lastGNumber(model);
  return index > last ? ReadResult::FamilyDone : ReadResult::Stored;
}

// The end of every g read-out: show it and go back to the poll at the normal rate.
void endGReadOut(Kinexa& k) {
  k.link.linkPhase = kPhasePoll;
  showGParameters(k);
  k.window.setTimerInterval(ControlId::Timer1, kSearchIntervalMs);
}

void readE(Kinexa& k) {
  setStatusText(k, kReadingText);
  const ReadResult result = readNextRow(k, Family::E, GPass::First);
  if (result == ReadResult::FamilyDone) {
    k.link.linkPhase = k.link.modelCode == 8 ? kPhaseReadGModel8 : kPhaseReadG;
    showEParameters(k);
    k.params.gIndex = 0;
    k.params.eIndex = 0;
    applyLanguage(k);  // refills the choice lists and selects from the store
  }
  if (result == ReadResult::Stored || result == ReadResult::FamilyDone) k.exchange.exchangeOpen = 0;
}

void readG(Kinexa& k, GPass pass, bool clearStatus) {
  const ReadResult result = readNextRow(k, Family::G, pass);
  if (result == ReadResult::FamilyDone) {
    endGReadOut(k);
    if (clearStatus) setStatusText(k, "");
  }
  if (result == ReadResult::Stored || result == ReadResult::FamilyDone) k.exchange.exchangeOpen = 0;
}

void reReadE(Kinexa& k) {
  const ReadResult result = readNextRow(k, Family::E, GPass::ReRead);
  if (result == ReadResult::FamilyDone) {
    showEParameters(k);
    k.params.eIndex = 0;  // the next full read-out starts at e0 again
    k.link.linkPhase = kPhasePoll;
    setStatusText(k, " ");
  }
  if (result == ReadResult::Stored || result == ReadResult::FamilyDone) k.exchange.exchangeOpen = 0;
}

// Sends the set command a write handler left in commandBuffer; the drive acknowledges
// with 2 bytes, or refuses with an error reply, after which the re-read shows its value.
// Returns true once the answer is in.
bool sendWrite(Kinexa& k) {
  setStatusText(k, kReadingText);
  // The request is taken over when its command goes out. A change the operator makes
  // while the answer is awaited leaves a new request that the poll serves afterwards.
  if (k.exchange.exchangeOpen == 0) k.link.pendingRequest = 0;
  const int result = pollCommand(k, commandText(k), kSetReplyLength, kReadTickLimit);
  if (result == kPollTimedOut) loseLink(k);
  if (result != kPollComplete) return false;
  k.exchange.exchangeOpen = 0;
  return true;
}

}  // namespace

int lastENumber(int modelCode) {
  switch (modelCode) {
    case 2:
    case 6:
      return 4;
    case 8:
      return 16;
    default:
      return 5;
  }
}

int lastGNumber(int modelCode) {
  switch (modelCode) {
    case 2:
      return 14;
    case 4:
    case 5:
      return 54;
    case 6:
      return 26;
    case 7:
      return 24;
    case 8:
      return 160;
    default:
      return 44;
  }
}

int nextENumber(int modelCode, int n) {
  const int m = n + 1;
  return modelCode == 8 && m == 6 ? 10 : m;
}

int nextGNumber(int modelCode, int n, GPass pass) {
  int m = n + 1;
  if (modelCode == 8) return applySkips(m, kModel8Skips);
  if (m == 6) m = 7;
  if (m == 12 && modelCode != 2) m = 13;
  if (m == 19 && modelCode != 7) m = 24;
  if (m == 35) m = 36;
  if (modelCode == 4 || modelCode == 5) {
    // g44 (deceleration) is read after identification only.
    const Skip skips[] = {
        {14, 15}, {26, 27}, {28, 34}, {36, 39}, {40, pass == GPass::First ? 44 : 46},
        {45, 46}, {47, 48}, {53, 54}};
    m = applySkips(m, skips);
  }
  if (modelCode == 6) {
    constexpr Skip skips[] = {{18, 24}, {25, 26}};
    m = applySkips(m, skips);
  }
  return m;
}

void readOutStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case kPhaseReadE:
      readE(k);
      break;
    case kPhaseReadG:
    case kPhaseReadGModel8:
      readG(k, GPass::First, true);
      break;
    default:
      unknownPhase(k);
      break;
  }
}

void parameterWriteStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case kPhaseSendEWrite:
      if (sendWrite(k)) {
        k.link.linkPhase = kPhaseReReadE;
        k.params.eIndex = 1;  // e0 is the target value: it is not re-read
      }
      break;
    case kPhaseReReadE:
      reReadE(k);
      break;
    case kPhaseSendGWrite:
      if (sendWrite(k)) {
        k.link.linkPhase = k.link.modelCode == 8 ? kPhaseReReadGModel8 : kPhaseReReadG;
        k.params.gIndex = 0;
        k.window.setTimerInterval(ControlId::Timer1, kFastIntervalMs);
      }
      break;
    case kPhaseReReadG:
      // The status line stays until the poll clears it.
      readG(k, GPass::ReRead, false);
      break;
    case kPhaseReReadGModel8:
      readG(k, GPass::ReRead, true);
      break;
    default:
      unknownPhase(k);
      break;
  }
}

}  // namespace kinexa
