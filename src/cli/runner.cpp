#include "cli/runner.h"

#include <cerrno>
#include <cstdio>

#include "app/operator_actions.h"
#include "app/window_design.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "cli/rate_cache.h"
#include "cli/text.h"
#include "diag/diagnosis_reads.h"
#include "frontend/port_report.h"
#include "link/drive_link.h"
#include "platform/console.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"

namespace kinexa::cli {

std::atomic<int> interrupted{0};

namespace {
void onSignal(int) {
  interrupted.store(1);
}

// An open refused for a reason that searching on cannot change: another program holds the
// port, or this user may not open it. A network port's server may free its line at any time,
// and the window searches on in every case, as the operator may fix it meanwhile.
int refusedOpenErrno(const SerialPort& port) {
  if (isNetworkPortPath(port.lastOpenPath)) return 0;
  switch (port.lastOpen.code) {
    case StatusCode::InUse:
      return EBUSY;
    case StatusCode::NoPermission:
      return EACCES;
    default:
      return 0;
  }
}

}  // namespace

std::string portText(const Kinexa& k) {
  const int index = k.settings.comPortIndex;
  const std::string& path = k.port.comDevices[index];
  return comPortName(index) + " (" +
         (path.empty() ? said({"kein Ger\xE4t", "no device"}) : escapeControls(path)) + ")";
}

void catchSignals() {
  // Ctrl-C, a kill or a closed terminal: the commands close the port and end.
  catchStopRequests(onSignal);
}

int usageError(const std::string& reason) {
  static constexpr Message kUsage{
      "Aufruf: kinexa-cli [OPTIONEN] BEFEHL [ARGUMENTE]; mehr sagen kinexa-cli --help und "
      "kinexa-cli BEFEHL --help",
      "usage: kinexa-cli [OPTIONS] COMMAND [ARGS]; kinexa-cli --help and "
      "kinexa-cli COMMAND --help tell more"};
  clearProgress();
  std::fprintf(stderr, "kinexa-cli: %s\n%s\n", reason.c_str(), said(kUsage).c_str());
  return kExitUsage;
}

bool flushOutput() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void Runner::report() {
  const std::string& text = k_.link.statusText;
  if (echoStatus_ && text != shownStatus_) {
    shownStatus_ = text;
    // A blank status means "nothing to say"; the search texts are worth a line each.
    if (text.find_first_not_of(' ') != std::string::npos) {
      clearProgress();
      std::fprintf(stderr, "%s\n", toTerminal(text).c_str());
    }
  }
  const SerialPort& port = k_.port;
  if (reportOpenFailures_ && !port.lastOpen.ok()) {
    const std::string message =
        escapeControls(port.lastOpenPath) + ": " + escapeControls(port.lastOpen.text);
    if (toldFailures_.insert(message).second)
      tell({"%1 kann nicht ge\xF6"
            "ffnet werden; die Suche geht weiter",
            "cannot open %1; still searching"},
           {message});
  }
  if (echoStatus_) followProgress(k_);
}

// A drive counts as found once its first reply named a model; the link to it is lost when
// the link goes back to the search (a reply that did not come in time).
void Runner::watchLink() {
  const LinkState& link = k_.link;
  if (link.modelCode != 0 && link.linkPhase >= LinkPhase::Identify) {
    found_ = true;
    connected_ = true;
  } else if (connected_ && link.linkPhase < LinkPhase::Identify) {
    connected_ = false;
    ++losses_;
  }
}

namespace {

// The phases that read one reply after another: the command line sends each of their reads
// as soon as the reply before it is complete. The poll, the requests and the writes keep the
// timer's schedule, as the window has it.
bool quickPhase(LinkPhase phase) {
  switch (phase) {
    case LinkPhase::Probe9600:
    case LinkPhase::Probe19200:
    case LinkPhase::Probe38400:
    case LinkPhase::Probe57600:
    case LinkPhase::Probe115200:
    case LinkPhase::Identify:
    case LinkPhase::ReadE:
    case LinkPhase::ReadG:
    case LinkPhase::ReadGModel8:
    case LinkPhase::ReadDiagnostics:
    case LinkPhase::ReadFailureCodes:
    case LinkPhase::ReadFailureLetters:
    case LinkPhase::ReadDiagnosticsModel7:
    case LinkPhase::ReadDiagnosticsModel8:
    case LinkPhase::LoadReadBack:
      return true;
    default:
      return false;
  }
}

// A quick phase's step that sent nothing is followed at once by a few more, then by the
// timer's due tick: a phase that waits for time to pass never spins the processor.
constexpr int kClosedQuickTickLimit = 3;
// Every poll tick reads (and waits for its replies), so more of them may follow at once.
constexpr int kClosedPollTickLimit = 50;
// How long a quick tick waits for the reply it follows: the poll's blocking read.
constexpr std::uint32_t kQuickReplyWaitMs = 100;

}  // namespace

// Whether the next tick may run now: in a quick phase, the reply the open exchange waits for
// is complete (waited for up to the poll's 100 ms), or no exchange is open. A reply that does
// not come in that time leaves the ticks to the timer, whose count decides the time-out.
bool Runner::replyReadyAtOnce() {
  // A read-only command's poll between its read-outs (the mode read, the diagnosis round)
  // reads with blocking reads: its ticks follow one another at once too.
  const bool quickPoll = quickPoll_ && k_.link.linkPhase == LinkPhase::Poll;
  if (k_.link.terminalMode != 0 || k_.port.portOpen == 0 ||
      !(quickPhase(k_.link.linkPhase) || quickPoll))
    return false;
  if (k_.exchange.exchangeOpen == 0) {
    waitedInVain_ = false;
    return ++closedQuickTicks_ <= (quickPoll ? kClosedPollTickLimit : kClosedQuickTickLimit);
  }
  closedQuickTicks_ = 0;
  // One wait an exchange: a reply late beyond it is the timer's to time out.
  if (waitedInVain_) return false;
  waitedInVain_ = waitForBytes(k_.port, k_.exchange.awaitedLength, kQuickReplyWaitMs) == -1;
  return !waitedInVain_;
}

bool Runner::runTick() {
  if (!replyReadyAtOnce()) {
    closedQuickTicks_ = 0;
    return runNextTick(k_, schedule_);
  }
  const ControlState& before = k_.window.state(ControlId::Timer1);
  if (!before.enabled || before.interval <= 0) return false;
  timerTick(k_);
  // The timer's cadence counts anew from this tick.
  const ControlState& after = k_.window.state(ControlId::Timer1);
  schedule_ = TickSchedule{};
  followTimer(schedule_, after.enabled, after.interval, k_.clock.nowUs());
  return true;
}

// The rate the search starts at: the operator's, else the one remembered for the device. A
// simulated drive has no device to remember.
void Runner::chooseFirstRate() {
  if (rateChosen_) return;
  rateChosen_ = true;
  const std::string& device = k_.port.comDevices[k_.settings.comPortIndex];
  if (givenSearchRate() != 0) {
    k_.link.firstSearchRate = givenSearchRate();
  } else if (k_.port.simulatedDrive.empty() && !device.empty()) {
    cachedDevice_ = device;
    k_.link.firstSearchRate = rememberedRate(rateCacheFile(), device);
  }
}

// Keeps the rate a drive was identified at, and forgets a remembered one that no drive
// answered: the next search climbs from 9600 baud.
void Runner::keepFoundRate(LinkPhase before) {
  LinkState& link = k_.link;
  if (isProbePhase(before)) {
    probedRate_ = searchBaudRate(before);
    // A probe that timed out, or whose reply named no model, moved the search on.
    const bool failed = link.linkPhase != before && link.linkPhase != LinkPhase::Identify;
    if (failed && probedRate_ == link.firstSearchRate) {
      link.firstSearchRate = 0;
      if (!cachedDevice_.empty()) keepRate(cachedDevice_, 0);
      // Then the whole order, from 9600 baud on.
      if (isProbePhase(link.linkPhase) && before != LinkPhase::Probe9600)
        link.linkPhase = LinkPhase::StartSearch;
    }
  }
  if (isSearchPhase(link.linkPhase)) {
    rateKept_ = false;
  } else if (!rateKept_ && link.modelCode != 0 && link.linkPhase != LinkPhase::Identify) {
    rateKept_ = true;
    if (!cachedDevice_.empty() && probedRate_ != 0 && probedRate_ != link.firstSearchRate)
      keepRate(cachedDevice_, probedRate_);
    if (probedRate_ != 0 && givenSearchRate() == 0) link.firstSearchRate = probedRate_;
  }
}

bool Runner::tick() {
  chooseFirstRate();
  const LinkPhase before = k_.link.linkPhase;
  if (interrupted != 0 || refusedErrno_ != 0 || !runTick()) return false;
  keepFoundRate(before);
  if (const int refused = refusedOpenErrno(k_.port); endOnRefusedPort_ && refused != 0) {
    refusedErrno_ = refused;
    refusedPath_ = k_.port.lastOpenPath;
    return false;
  }
  watchLink();
  report();
  return losses_ == 0 || searchAfterLoss_;
}

bool Runner::tickUntil(const std::function<bool()>& done, double timeoutSeconds) {
  const std::int64_t deadlineUs =
      k_.clock.nowUs() + static_cast<std::int64_t>(timeoutSeconds * 1e6);
  while (!done()) {
    if (k_.clock.nowUs() >= deadlineUs || !tick()) return false;
  }
  return true;
}

bool Runner::identify(double timeoutSeconds) {
  return tickUntil(
      [this] { return k_.link.modelCode != 0 && k_.link.linkPhase >= LinkPhase::ReadE; },
      timeoutSeconds);
}

bool Runner::diagnosisRound(double timeoutSeconds) {
  const QuickPoll quick(*this);
  dismissStartPanel(k_);
  showPage(k_, MainPage::Diagnosis);
  bool failureRead = false;
  return tickUntil(
      [&] {
        const LinkPhase phase = k_.link.linkPhase;
        if (phase == LinkPhase::ReadFailureCodes || phase == LinkPhase::ReadFailureLetters)
          failureRead = true;
        return failureRead && phase == LinkPhase::Poll;
      },
      timeoutSeconds);
}

bool Runner::readOutForFile(double timeoutSeconds, bool& diagnosed) {
  diagnosed = false;
  if (!readOut(timeoutSeconds)) return false;
  {
    const QuickPoll quick(*this);
    if (!tickUntil([this] { return k_.live.modeText[0] != '\0'; }, timeoutSeconds)) return false;
  }
  diagnosed = diagnosisRound(kDiagnosisRoundSeconds);
  return interrupted == 0 && losses_ == 0;
}

bool Runner::readOut(double timeoutSeconds) {
  return tickUntil(
      [this] { return k_.link.modelCode != 0 && k_.link.linkPhase == LinkPhase::Poll; },
      timeoutSeconds);
}

Ending Runner::readOutPastStartPanel(double timeoutSeconds) {
  if (!readOut(timeoutSeconds)) return failureStatus(timeoutSeconds);
  dismissStartPanel(k_);
  return std::nullopt;
}

bool Runner::awaitStatusPoll(double timeoutSeconds) {
  // A poll tick with no request waiting also reads the mode flags, and showing them sends
  // them back to the drive. A hold in the request slot keeps that read out, and the poll
  // hands nothing over for it: the ticks only read.
  constexpr LinkPhase kHold = LinkPhase::Poll;
  const bool rotating = driveProfile(k_.link.modelCode).rotatingPoll;
  const std::int64_t deadlineUs =
      k_.clock.nowUs() + static_cast<std::int64_t>(timeoutSeconds * 1e6);
  for (;;) {
    if (k_.clock.nowUs() >= deadlineUs) return false;
    const bool polling = k_.link.linkPhase == LinkPhase::Poll;
    const bool held = polling && k_.link.pendingRequest == kNoRequest;
    if (held) k_.link.pendingRequest = kHold;
    const bool ticked = tick();
    if (held && k_.link.pendingRequest == kHold) k_.link.pendingRequest = kNoRequest;
    if (!ticked) return false;
    // Models that rotate their slow reads take the status word at the fifth step.
    if (polling && k_.link.linkPhase == LinkPhase::Poll && (!rotating || k_.live.pollStep == 4))
      return true;
  }
}

bool Runner::awaitRequest(double timeoutSeconds, std::string& reply) {
  const LinkPhase request = k_.link.pendingRequest;
  if (request == kNoRequest) return false;
  // The request phase sends the command; the phase after it shows whether it was answered.
  bool sent = false;
  bool left = false;
  return tickUntil(
      [&] {
        if (k_.link.linkPhase == request) {
          sent = true;
        } else if (sent && !left) {
          left = true;
          reply.assign(k_.exchange.replyBuffer.data(), 2);
        }
        return left && k_.link.pendingRequest == kNoRequest && k_.link.linkPhase == LinkPhase::Poll;
      },
      timeoutSeconds);
}

Ending Runner::atRest(double timeoutSeconds, const std::string& refusal) {
  if (!awaitStatusPoll(timeoutSeconds)) return failureStatus(timeoutSeconds);
  if (!motionLocked()) return std::nullopt;
  std::fprintf(stderr, "kinexa-cli: %s\n", refusal.c_str());
  return kExitFailed;
}

std::string Runner::lostText() const {
  return said(
      {"die Verbindung zum Antrieb an %1 ist verloren", "the link to the drive on %1 was lost"},
      {portText(k_)});
}

int Runner::failureStatus(double timeoutSeconds) const {
  if (interrupted != 0) return kExitInterrupted;
  if (losses_ > 0 && !connected_) {
    std::fprintf(stderr, "kinexa-cli: %s\n", lostText().c_str());
    return kExitFailed;
  }
  if (refusedErrno_ != 0) {
    const PortEntry entry = refusedPortEntry(realSystemTree(), refusedPath_, refusedErrno_);
    const std::string fix = accessFix(entry);
    tell({"%1 kann nicht ge\xF6"
          "ffnet werden: %2%3",
          "cannot open %1: %2%3"},
         {portText(k_), escapeControls(accessText(entry)),
          fix.empty() ? "" : "; " + escapeControls(fix)});
    return kExitNoDrive;
  }
  if (found_) {
    tell({"der Antrieb an %1 hat geantwortet, ist aber nicht in %2 s fertig geworden",
          "the drive on %1 answered but did not finish within %2 s"},
         {portText(k_), secondsText(timeoutSeconds)});
    return kExitFailed;
  }
  tell({"an %1 hat in %2 s kein Antrieb geantwortet", "no drive answered on %1 within %2 s"},
       {portText(k_), secondsText(timeoutSeconds)});
  return kExitNoDrive;
}

}  // namespace kinexa::cli
