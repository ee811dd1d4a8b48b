#include "params/readout.h"

#include <span>
#include <utility>

#include "params/display.h"
#include "params/store.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "state/kinexa.h"
#include "state/request_queue.h"

namespace kinexa {

namespace {

constexpr int kReadTickLimit = 5;
constexpr int kSetReplyLength = 2;
constexpr const char* kReadingText = "  Reading parameters...";

// The first read-out after identification, or the re-read after a parameter write.
enum class Pass { First, ReRead };

enum class ReadResult { Waiting, Stored, FamilyDone, Lost };

std::span<const NumberRange> numbersRead(const DriveProfile& profile, Family family, Pass pass) {
  if (family == Family::E) return profile.eReads;
  return pass == Pass::First ? profile.gReads : profile.gReReads;
}

// One tick of reading the number the read-out asks for next: sends its read, or stores
// its reply and moves on to the next number.
ReadResult readNextRow(Kinexa& k, Family family, Pass pass) {
  const int model = k.link.modelCode;
  const bool eFamily = family == Family::E;
  int& index = eFamily ? k.params.eIndex : k.params.gIndex;
  const int result = exchangeStep(k, parameterCommand(model, eFamily ? 'e' : 'g', index),
                                  eFamily ? kERowSize : kGRowSize, kReadTickLimit);
  if (result == kPollTimedOut) return ReadResult::Lost;  // rows stored so far stay
  if (result != kPollComplete) return ReadResult::Waiting;
  storeReply(k, family, index);
  const std::span<const NumberRange> numbers = numbersRead(driveProfile(model), family, pass);
  index = nextNumber(numbers, index);
  return index > lastNumber(numbers) ? ReadResult::FamilyDone : ReadResult::Stored;
}

// After the re-read that follows an answered write: a drive that does not hold the value
// written is named in the status bar. Its answer alone cannot tell: any two bytes may be one.
void checkWriteHeld(Kinexa& k, Family family, LinkPhase request) {
  const std::string written = std::exchange(k.link.answeredWrite, {});
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const bool e = family == Family::E;
  const int digits = e ? profile.eDigits : profile.gDigits;
  const std::size_t valueSize = e ? kEValueSize : kGValueSize;
  if (written.size() != 1 + static_cast<std::size_t>(digits) + valueSize ||
      written[0] != (e ? 'f' : 'h'))
    return;
  int number = 0;
  for (char c : written.substr(1, static_cast<std::size_t>(digits))) {
    if (c < '0' || c > '9') return;
    number = number * 10 + (c - '0');
  }
  if ((e && number == 0) || !inRanges(numbersRead(profile, family, Pass::ReRead), number)) return;
  const std::string held = rowText(k.params, family, number);
  if (held == written.substr(1 + static_cast<std::size_t>(digits))) return;
  k.link.unshownNote = {RequestNoteKind::NotHeld, request, kNoRequest, written, held};
}

// The end of every g read-out: show it and go back to the poll at the normal rate.
void endGReadOut(Kinexa& k) {
  k.link.linkPhase = LinkPhase::Poll;
  showGParameters(k);
  k.window.setTimerInterval(ControlId::Timer1, kSearchIntervalMs);
}

void readE(Kinexa& k) {
  showStatusText(k, kReadingText);
  if (readNextRow(k, Family::E, Pass::First) != ReadResult::FamilyDone) return;
  k.link.linkPhase = driveProfile(k.link.modelCode).gReadPhase;
  showEParameters(k);
  k.params.gIndex = 0;
  k.params.eIndex = 0;
  // Refills the choice lists with the model's items and selects from the store.
  if (k.shell.applyLanguage != nullptr) k.shell.applyLanguage(k);
}

void readG(Kinexa& k, Pass pass, bool clearStatus) {
  if (readNextRow(k, Family::G, pass) != ReadResult::FamilyDone) return;
  endGReadOut(k);
  if (pass == Pass::ReRead) checkWriteHeld(k, Family::G, LinkPhase::SendGWrite);
  if (clearStatus) showStatusText(k, "");
}

void reReadE(Kinexa& k) {
  if (readNextRow(k, Family::E, Pass::ReRead) != ReadResult::FamilyDone) return;
  showEParameters(k);
  k.params.eIndex = 0;  // the next full read-out starts at e0 again
  k.link.linkPhase = LinkPhase::Poll;
  showStatusText(k, " ");
  checkWriteHeld(k, Family::E, LinkPhase::SendEWrite);
}

// Sends the set command a write handler left in commandBuffer; the drive acknowledges
// with 2 bytes, or refuses with an error reply, after which the re-read shows its value.
// Returns true once the answer is in.
bool sendWrite(Kinexa& k) {
  showStatusText(k, kReadingText);
  // The request is taken over when its command goes out. A change the operator makes
  // while the answer is awaited leaves a new request that the poll serves afterwards.
  if (k.exchange.exchangeOpen == 0 && !takeOverRequest(k)) return false;
  if (exchangeStep(k, takenCommand(k), kSetReplyLength, kReadTickLimit) != kPollComplete)
    return false;
  const std::string_view reply(k.exchange.replyBuffer.data(), kSetReplyLength);
  if (isAcknowledgement(reply))
    k.link.answeredWrite = takenCommand(k);
  else
    noteRefusal(k, k.link.linkPhase, takenCommand(k), reply);
  return true;
}

}  // namespace

void readOutStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case LinkPhase::ReadE:
      readE(k);
      break;
    case LinkPhase::ReadG:
    case LinkPhase::ReadGModel8:
      readG(k, Pass::First, true);
      break;
    default:
      dropLink(k);
      break;
  }
}

void parameterWriteStep(Kinexa& k) {
  switch (k.link.linkPhase) {
    case LinkPhase::SendEWrite:
      if (sendWrite(k)) {
        k.link.linkPhase = LinkPhase::ReReadE;
        k.params.eIndex = 1;  // e0 is the target value: it is not re-read
      }
      break;
    case LinkPhase::ReReadE:
      reReadE(k);
      break;
    case LinkPhase::SendGWrite:
      if (sendWrite(k)) {
        k.link.linkPhase = driveProfile(k.link.modelCode).gReReadPhase;
        k.params.gIndex = 0;
        k.window.setTimerInterval(ControlId::Timer1, kFastIntervalMs);
      }
      break;
    case LinkPhase::ReReadG:
      // The status line stays until the poll clears it.
      readG(k, Pass::ReRead, false);
      break;
    case LinkPhase::ReReadGModel8:
      readG(k, Pass::ReRead, true);
      break;
    default:
      dropLink(k);
      break;
  }
}

}  // namespace kinexa
