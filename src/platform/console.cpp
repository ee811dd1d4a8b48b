/*
 * Asks isatty about standard input; an error counts as no terminal.
 */
#include "platform/console.h"

#include <unistd.h>

namespace kinexa {

bool standardInputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

}  // namespace kinexa
