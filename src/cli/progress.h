// The progress of a long operation on stderr, where a person watches it: one line that is
// rewritten in place ("Parameter 37 von 83"), and nothing at all when stderr is a pipe or a
// file, so that scripts and logs see only the tool's messages.
#pragma once

#include "state/kinexa.h"

namespace kinexa::cli {

// How far the running parameter read-out has come: the number of parameters read so far and
// of those it reads in all (the model's e and g reads). False when no read-out runs.
bool readOutProgress(const Kinexa& k, int& done, int& total);

// Shows the read-out's progress after a tick, on the one progress line of stderr, or takes
// the line away when no read-out runs. Nothing when stderr is no terminal.
void followProgress(const Kinexa& k);
// Takes the progress line away, before another message goes to stderr (tell() does).
void clearProgress();

}  // namespace kinexa::cli
