#include "link/parameter_load_phases.h"

#include <string>

#include "files/file_handlers.h"
#include "files/parameter_load.h"
#include "protocol/exchange.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

// The link back in the phase the load interrupted, at its interval.
void resumeLink(Kinexa& k) {
  const ParameterLoad& load = k.parameterLoad;
  k.link.linkPhase = load.resumePhase;
  k.window.setTimerInterval(kLinkTimer, load.resumeIntervalMs);
  showStatusText(k, " ");
}

void writeStep(Kinexa& k) {
  ParameterLoad& load = k.parameterLoad;
  const std::size_t next = load.outcomes.size();
  const std::size_t total = load.commands.size();
  if (next < total) {
    // The status line's texts of the link are the drive's English ones in either language.
    showStatusText(
        k, "  Writing parameters... " + std::to_string(next + 1) + "/" + std::to_string(total));
    load.outcomes.push_back(sendFileCommand(k, load.commands[next]));
    // Told at once, so that the window shows it behind the read-back question.
    if (next + 1 == total) showLoadSummary(k);
    return;
  }
  // The tick after the last write ends the writes.
  if (load.offerReadBack && askForReadBack(k)) {
    k.link.linkPhase = LinkPhase::LoadReadBack;
    return;
  }
  resumeLink(k);
}

// The next outcome from `from` on whose parameter the read-back reads; outcomes.size() when
// none is left.
std::size_t nextRead(const Kinexa& k, std::size_t from) {
  const ParameterLoad& load = k.parameterLoad;
  while (from < load.outcomes.size() &&
         !readBackReads(k.link.modelCode, load.outcomes[from].command))
    ++from;
  return from;
}

void readBackStep(Kinexa& k) {
  ParameterLoad& load = k.parameterLoad;
  if (load.readBackDone) {
    // The tick after the result was shown: the window behind the list shows it.
    listReadBackDifferences(k);
    return resumeLink(k);
  }
  const std::size_t count = load.outcomes.size();
  const std::size_t read = nextRead(k, load.readBackNext);
  if (read < count) {
    load.readBackNext = read + 1;
    if (!readBackValue(k, load.outcomes[read].command, load.differences)) {
      // The link was dropped as on any lost reply: the next tick starts the search.
      k.window.setTimerInterval(kLinkTimer, load.resumeIntervalMs);
      showReadBackResult(k, true);
      showStatusText(k, " ");
      return;
    }
    if (nextRead(k, load.readBackNext) < count) return;
  }
  purgeReceive(k.port);
  load.readBackDone = true;
  showReadBackResult(k, false);
}

}  // namespace

void stopParameterLoad(Kinexa& k) {
  if (k.link.linkPhase != LinkPhase::LoadWrite) return;
  showLoadSummary(k);
  resumeLink(k);
}

void parameterLoadStep(Kinexa& k) {
  if (k.link.linkPhase == LinkPhase::LoadReadBack) return readBackStep(k);
  writeStep(k);
}

}  // namespace kinexa
