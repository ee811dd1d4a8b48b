// Writing a parameter file's set-up into the drive, and reading it back to see what the
// drive took. Both talk to the drive with blocking exchanges: the caller keeps the link's
// timer stopped meanwhile, so no exchange of the link is open in between.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/parameter_file.h"

namespace kinexa {

struct Kinexa;

enum class WriteAnswer { Acknowledged, Refused, NoAnswer };

struct WriteOutcome {
  FileCommand command;
  WriteAnswer answer = WriteAnswer::NoAnswer;
  std::string reply;  // the bytes the drive answered with (an error reply begins with "?")
};

// Sends one command as the blocking send does (receive queue purged, the text and the data
// byte by byte, up to 100 ms for the 2-byte answer, queue purged) and tells what came back.
// An error reply is given 50 ms more to arrive whole, so that its rest cannot pass for the
// next command's answer.
WriteOutcome sendFileCommand(Kinexa& k, const FileCommand& command);

// Called after each command of a load: its outcome, its place (1-based) and the count.
using WriteProgress = std::function<void(const WriteOutcome&, int done, int total)>;

// Asked before each command of a load: true ends the load there, between two writes.
using StopAsked = std::function<bool()>;

// Sends the parameter writes of the identified model with the data of the store, then the
// mode commands of the mode text. Before each command the status line counts ("  Writing
// parameters... 12/45") and the front end may repaint (ShellViews::refreshWindow). Sends
// nothing (and returns no outcome) when checkLoadRows finds a row that is no value. The
// outcomes hold the commands sent; a stop leaves out the rest.
std::vector<WriteOutcome> writeParametersToDrive(Kinexa& k, const WriteProgress& progress = {},
                                                 const StopAsked& stop = {});

// The parameters the drive did not take: a write refused or unanswered, or a read-back value
// that differs from the file's.
struct ReadBackDifference {
  Family family = Family::E;
  int number = 0;
  std::string fileValue;   // the value text of the file
  std::string driveValue;  // the drive's answer; empty when none came or it was no value
};

struct ReadBack {
  std::vector<ReadBackDifference> differences;
  // A read got no answer: the link was dropped there (port closed, search next), as on any
  // other exchange, and the rows not yet read count neither as taken nor as differing.
  bool linkLost = false;
};

// Reads back every written parameter the model's read-out asks for (one blocking read each),
// keeps each answer in the store as a read-out would, and lists those whose value differs
// from the value text that was written.
ReadBack readBackParameters(Kinexa& k, const std::vector<WriteOutcome>& written);

// Counts of a load's outcomes.
struct WriteSummary {
  int total = 0;
  int acknowledged = 0;
  int refused = 0;
  int unanswered = 0;
  std::string refusedCommands;  // "H14 H27"
};
WriteSummary summarize(const std::vector<WriteOutcome>& outcomes);

// Whether the identified model's read-out asks for the parameter: a write of any other row
// carries no value the drive ever gave (often zero bytes), and a refusal of it tells nothing
// about the set-up.
bool readByModel(int modelCode, Family family, int number);

}  // namespace kinexa
