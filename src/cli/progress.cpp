#include "cli/progress.h"

#include <cstdio>
#include <string>

#include "cli/messages.h"
#include "profile/drive_profile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kinexa::cli {

namespace {

// The text on stderr's progress line now; empty: none. The command line has one stderr, and
// only the commands that run one link show progress (those of many links run quiet).
std::string shownProgress;

bool stderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

// How many of `reads` come before `number`, and how many there are in all.
int countBefore(std::span<const NumberRange> reads, int number, int& all) {
  int before = 0;
  all = 0;
  for (const NumberRange& range : reads) {
    const int size = range.last - range.first + 1;
    all += size;
    if (number > range.last) {
      before += size;
    } else if (number > range.first) {
      before += number - range.first;
    }
  }
  return before;
}

}  // namespace

bool readOutProgress(const Kinexa& k, int& done, int& total) {
  const LinkPhase phase = k.link.linkPhase;
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const bool readingE = phase == LinkPhase::ReadE;
  const bool readingG =
      phase == profile.gReadPhase && (phase == LinkPhase::ReadG || phase == LinkPhase::ReadGModel8);
  if (k.link.modelCode == 0 || (!readingE && !readingG)) return false;
  int eAll = 0;
  int gAll = 0;
  const int eBefore = countBefore(profile.eReads, k.params.eIndex, eAll);
  const int gBefore = countBefore(profile.gReads, k.params.gIndex, gAll);
  total = eAll + gAll;
  // The one being read counts as the next: "Parameter 1 von 83" while e0 is asked for.
  done = (readingE ? eBefore : eAll + gBefore) + 1;
  if (done > total) done = total;
  return total > 0;
}

void followProgress(const Kinexa& k) {
  if (!stderrIsTerminal()) return;
  int done = 0;
  int total = 0;
  if (!readOutProgress(k, done, total)) {
    clearProgress();
    return;
  }
  const std::string text = said({"Parameter %1 von %2", "parameter %1 of %2"},
                                {std::to_string(done), std::to_string(total)});
  if (text == shownProgress) return;
  // Back to the line's start; blanks cover the rest of a longer text shown before.
  const std::size_t cover =
      shownProgress.size() > text.size() ? shownProgress.size() - text.size() : 0;
  std::fprintf(stderr, "\r%s%s", text.c_str(), std::string(cover, ' ').c_str());
  if (cover > 0) std::fprintf(stderr, "\r%s", text.c_str());
  std::fflush(stderr);
  shownProgress = text;
}

void clearProgress() {
  if (shownProgress.empty()) return;
  std::fprintf(stderr, "\r%s\r", std::string(shownProgress.size(), ' ').c_str());
  std::fflush(stderr);
  shownProgress.clear();
}

}  // namespace kinexa::cli
