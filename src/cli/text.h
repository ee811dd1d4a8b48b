// The tool keeps texts as Windows-1252 bytes; a terminal wants UTF-8.
#pragma once

#include "base/cp1252.h"

namespace kinexa::cli {

using kinexa::toTerminal;
using kinexa::toUtf8;

}  // namespace kinexa::cli
