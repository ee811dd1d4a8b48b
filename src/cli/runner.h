// Running the tool's tick from the command line: the timer loop, the status texts on
// stderr, the reports of ports that cannot be opened, and what became of the link.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "app/main_window.h"
#include "state/kinexa.h"

namespace kinexa::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDrive = 3;
constexpr int kExitInterrupted = 130;

// How long a diagnosis round after the read-out may take (`save`, `report`).
constexpr double kDiagnosisRoundSeconds = 10;

// Set on a stop request (Ctrl-C, a kill, a closed terminal or console window); every wait of
// the command line ends on it. Written in a signal handler and read by every port's thread
// (scan, backup): an atomic, lock-free so that the handler may write it.
extern std::atomic<int> interrupted;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may set the stop flag");
// Catches the stop requests (catchStopRequests()); a closed output shows as a failed write
// (EPIPE), not as SIGPIPE, so that the commands can close the port on their way out.
void catchSignals();

// What a step of a command gives back: the command's exit status when the step ends the
// command, nothing when the command goes on.
using Ending = std::optional<int>;

// The port the command works on, as its messages name it: "COM 1 (/dev/ttyUSB0)".
std::string portText(const Kinexa& k);

// Says what was wrong with the command line, in the one style of every usage error, and
// returns kExitUsage.
int usageError(const std::string& reason);

// Writes stdout's pending lines; false once the output is closed (a reader that went away).
bool flushOutput();

// What a command may do to the drive. A read-only command (identify, params, save, diag,
// failures, monitor, report, scan, backup, diff) lets the drive hear nothing but reads: the
// mode groups show the drive's mode without sending it back (LinkState::readOnly).
enum class DriveAccess { Operate, ReadOnly };

class Runner {
 public:
  explicit Runner(Kinexa& k, DriveAccess access = DriveAccess::Operate) : k_(k) {
    k_.link.readOnly = access == DriveAccess::ReadOnly;
  }
  // Runs one timer tick. The search starts at the rate given by --baud, else at the one
  // remembered for the port's device (rate_cache.h), which the first identification keeps
  // and a failed probe at it forgets. During the search's answered probes, the identification and
  // the read-outs of parameters, diagnosis, failure memory and a load's read-back it runs as soon
  // as the reply the last tick waits for is complete (within the poll's 100 ms), not at the
  // timer's next due time. The poll keeps the timer's cadence. False after Ctrl-C, when the timer
  // is off, once the link to an identified drive was lost (unless searchAfterLoss is set), or when
  // a local port was busy or not open to this user (unless quiet).
  bool tick();
  // Runs timer ticks until `done` holds (true), or the time-out passes, Ctrl-C, or the link
  // is lost as for tick() (false).
  bool tickUntil(const std::function<bool()>& done, double timeoutSeconds);
  // Identifies the drive (and reads out its parameters); false when that did not happen in
  // time or the link was lost; failureStatus() then says why.
  bool readOut(double timeoutSeconds);
  // The read-out, then the start panel dismissed, as the operator who acts in the window
  // finds it; ends the command as failureStatus() when the read-out did not happen.
  Ending readOutPastStartPanel(double timeoutSeconds);
  bool identify(double timeoutSeconds);
  // Shows the diagnosis page, as an operator past the start panel would, and runs the ticks
  // until its diagnostic values and the failure memory were read once; false when that did
  // not happen within `timeoutSeconds` (a moving drive is not diagnosed).
  bool diagnosisRound(double timeoutSeconds);
  // The drive read out as a parameter file and a service report hold it: the read-out, the
  // poll's first mode read, and one diagnosis round, whose outcome `diagnosed` tells (a
  // moving drive is not diagnosed). False as readOut().
  bool readOutForFile(double timeoutSeconds, bool& diagnosed);
  // Runs poll ticks until one of them has read the status word, so that driveMoving and the
  // window's motion lock are the drive's; false as for tickUntil(). Only reads go out.
  bool awaitStatusPoll(double timeoutSeconds);
  // Whether the window locks the parameter controls now: the drive moves or a cycle runs.
  bool motionLocked() const { return k_.live.controlsLocked != 0 || k_.cycle.cycleRunning != 0; }
  // Runs the ticks until the link has sent the request waiting in pendingRequest and is back
  // in the poll with none waiting; `reply` then holds the drive's answer to that command.
  // False as for tickUntil(), or when the request never went out.
  bool awaitRequest(double timeoutSeconds, std::string& reply);
  // Says on stderr why the wait ended and returns the exit status: Ctrl-C, a lost link
  // (exit 1), a drive that answered but did not finish in time (exit 1), a local port that
  // another program holds or this user may not open, with what to do (exit 3: searching on
  // would not change it), or no drive that ever answered (exit 3).
  int failureStatus(double timeoutSeconds) const;
  // "the link to the drive on COM1 (/dev/pts/3) was lost".
  std::string lostText() const;
  // Waits for the poll to read the status word (awaitStatusPoll), as the window locks its
  // parameter controls and its motion buttons only once a poll has seen the drive move; ends
  // the command when that read did not come (failureStatus) or the drive moves (`refusal`
  // on stderr, exit 1).
  Ending atRest(double timeoutSeconds, const std::string& refusal);

  // Off: the link's status texts are not echoed on stderr (a command that tells its progress
  // in lines of its own).
  void echoStatus(bool on) { echoStatus_ = on; }
  // Nothing on stderr at all: neither the status texts nor the ports that cannot be opened
  // (a command that runs many links and tells each one's outcome itself; a port it cannot
  // open is that port's outcome, so the ticks go on through it).
  void quiet() {
    echoStatus_ = false;
    reportOpenFailures_ = false;
    endOnRefusedPort_ = false;
  }
  // With it, a lost link is searched for again as the window does, and tick() goes on.
  void searchAfterLoss(bool on) { searchAfterLoss_ = on; }
  // How often the link to an identified drive was lost so far.
  int losses() const { return losses_; }
  bool everFound() const { return found_; }
  Kinexa& k() { return k_; }
  const Kinexa& k() const { return k_; }

 private:
  // The poll's ticks at once for the length of a read-only command's reading step.
  struct QuickPoll {
    explicit QuickPoll(Runner& runner) : runner_(runner) { runner_.quickPoll_ = true; }
    ~QuickPoll() { runner_.quickPoll_ = false; }
    QuickPoll(const QuickPoll&) = delete;
    QuickPoll& operator=(const QuickPoll&) = delete;
    Runner& runner_;
  };
  void report();
  void watchLink();
  bool runTick();
  bool replyReadyAtOnce();
  void chooseFirstRate();
  void keepFoundRate(LinkPhase before);
  Kinexa& k_;
  TickSchedule schedule_;
  int closedQuickTicks_ = 0;   // quick ticks in a row that left no exchange open
  bool waitedInVain_ = false;  // the open exchange's reply did not come within the wait
  bool quickPoll_ = false;     // the poll's ticks follow one another at once
  bool rateChosen_ = false;    // the search's first rate was chosen for this port
  std::string cachedDevice_;   // the device whose rate the cache keeps; empty: none is kept
  int probedRate_ = 0;         // the rate of the last probe sent
  bool rateKept_ = false;      // the identified drive's rate is in the cache
  std::string shownStatus_;
  std::set<std::string> toldFailures_;
  bool searchAfterLoss_ = false;
  bool echoStatus_ = true;
  bool reportOpenFailures_ = true;
  bool endOnRefusedPort_ = true;
  int refusedErrno_ = 0;  // why the port could not be opened, when that ended the ticks
  std::string refusedPath_;
  bool found_ = false;      // a drive was identified in this run
  bool connected_ = false;  // ... and the link to it holds
  int losses_ = 0;
};

}  // namespace kinexa::cli
