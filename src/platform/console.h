// The terminal a command-line program runs at: whether an operator can be asked there.
#pragma once

namespace kinexa {

// True when standard input is a terminal (a question can be answered), false for a pipe, a
// file or nothing at all.
bool standardInputIsTerminal();

}  // namespace kinexa
