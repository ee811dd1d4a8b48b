// The writes of a parameter file load and the reads that check what the drive took. Each is
// one blocking exchange; the link's load phases (link/parameter_load_phases.h) run one per
// tick, with no other exchange of the link open.
#pragma once

#include <string>
#include <vector>

#include "files/parameter_file.h"

namespace kinexa {

struct Kinexa;

// Sends one command as the blocking send does (receive queue purged, the text and the data
// byte by byte, up to 100 ms for the 2-byte answer, queue purged) and tells what came back.
// An error reply is given 50 ms more to arrive whole, so that its rest cannot pass for the
// next command's answer.
WriteOutcome sendFileCommand(Kinexa& k, const FileCommand& command);

// The commands a load sends: the parameter writes of the identified model with the data of
// the store, then the mode commands of the mode text. None when checkLoadRows finds a row
// that is no value.
std::vector<FileCommand> loadCommands(const Kinexa& k);

// Whether a read-back reads the parameter a write sent: the model's read-out asks for it.
bool readBackReads(int modelCode, const FileCommand& command);

// Reads back the parameter of one write (one blocking read), keeps the answer in the store as
// a read-out would, and adds the parameter to `differences` when the drive's value is not
// the one written. False when no answer came: the link was dropped there, as on any other
// exchange, and nothing was added.
bool readBackValue(Kinexa& k, const FileCommand& written,
                   std::vector<ReadBackDifference>& differences);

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

// Prepares the load of the store's set-up (the commands of loadCommands) for the ticks to
// send; an exchange the link has open is ended (its phase asks again after the load). With
// `offerReadBack` the operator is asked after the writes whether to read the drive back.
// False, with nothing prepared, while a load runs or when the store holds a row that is no
// value.
bool startParameterLoad(Kinexa& k, bool offerReadBack);

// Whether a load's writes or its read-back run.
bool parameterLoadRunning(const Kinexa& k);

}  // namespace kinexa
