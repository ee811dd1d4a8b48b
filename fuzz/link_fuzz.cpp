// The whole link against a simulated drive on a line the input controls. The input's front
// decides the drive, then before each timer tick an operator action (buttons, pages, choices,
// typed fields, jogging, the terminal), a named fault of the drive, or a number of ticks on a
// clean line; its back decides per reply whether the line passes it, corrupts, cuts, drops,
// delays, splits, pads or doubles it. Zero bytes mean "no action" and "pass", so a short
// input runs into the search, identification, read-out and poll with a healthy drive, and the
// clean runs let a few bytes reach every later phase.
//
// Besides what the sanitizers catch, the target aborts when the timer stops, a tick keeps the
// thread for longer than any wait of the link may last, the link names a model it does not
// know, or the drive hears a command that changes it (a write, a mode, a move, a jog byte, a
// reset) while no operator action asks for one: from an action on the window until the link
// is back in the poll with nothing waiting, no cycle running, no jog button held and no
// terminal. The one change the poll makes on its own, sending back a mode it has read from the
// drive, passes when it leaves the drive's mode flags as they were, or when the line disturbed
// both of the last two mode reads before it (the same error twice in a row, which no reply
// check can tell from the drive's own answer): one line error never changes the mode.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_design.h"
#include "fuzz_input.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"
#include "ui/window_model.h"

namespace {

using namespace kinexa;
using kinexa::fuzz::Input;

constexpr int kMaxTicks = 4000;

// Commands that change the drive: writes, modes, moves and stops, jog bytes, resets. Reads,
// and whatever else the drive frames from the bytes it hears (a fragment after a cut command),
// change nothing.
bool changesTheDrive(const std::string& command) {
  return !command.empty() && std::string("fhFHtxLTXmPonSK.,").find(command[0]) != std::string::npos;
}

bool isModeCommand(const std::string& command) {
  static const char* const kModes[] = {"t0", "t1", "x0", "x1", "L0", "L1", "L2"};
  return std::any_of(std::begin(kModes), std::end(kModes),
                     [&](const char* mode) { return command == mode; });
}

// Whether an operator action asks for changes of the drive (see the head of the file).
struct Oracle {
  bool asked = false;
  int tick = 0;
  // Whether the line disturbed a reply since the poll tick's first read ("z"), and, for each
  // of the last two mode reads, whether it was disturbed so (its own reply included).
  bool tickDisturbed = false;
  bool modeReadDisturbed[2] = {false, false};

  void heard(const std::string& command, int flagsBefore, int flagsAfter) const {
    if (!changesTheDrive(command) || asked) return;
    if (isModeCommand(command) &&
        (flagsBefore == flagsAfter || (modeReadDisturbed[0] && modeReadDisturbed[1])))
      return;  // the drive's own mode, or two line errors in a row
    std::fprintf(stderr,
                 "tick %d: the drive heard \"%s\" (mode flags %02X -> %02X) with no operator "
                 "action asking for it\n",
                 tick, command.c_str(), flagsBefore, flagsAfter);
    std::abort();
  }
  // The drive framed `command`; `altered`: the line changed its reply.
  void replied(const std::string& command, bool altered) {
    if (command == "z") tickDisturbed = false;
    tickDisturbed = tickDisturbed || altered;
    if (command != "q") return;
    modeReadDisturbed[0] = modeReadDisturbed[1];
    modeReadDisturbed[1] = tickDisturbed;
  }
};
constexpr int kCleanTicksAfterInput = 200;  // lets the link settle after the last action
// No tick keeps the thread this long: the longest wait of any exchange is far shorter.
constexpr std::int64_t kLongestTickUs = 2'000'000;

// The simulated drive's wire (as SimSerialDevice has it: wire time per byte, turnaround,
// matching line settings only), with every reply first handed to the input.
class FuzzedLine final : public SerialDevice {
 public:
  FuzzedLine(VirtualClock& clock, sim::SimulatedDrive& drive, Input& input, Oracle& oracle)
      : clock_(clock), drive_(drive), input_(input), oracle_(oracle) {}

  bool clean = false;  // replies pass untouched and take no input

  Status open(const std::string& path, const LineSettings& settings) override {
    if (path != "sim" || drive_.disconnected()) return failed("no such device", StatusCode::Absent);
    settings_ = settings;
    open_ = true;
    incoming_.clear();
    txFreeUs_ = std::max(txFreeUs_, clock_.nowUs());
    rxFreeUs_ = std::max(rxFreeUs_, clock_.nowUs());
    return okStatus();
  }
  void close() override {
    open_ = false;
    incoming_.clear();
  }
  bool isOpen() const override { return open_; }
  void discardInput() override {
    while (!incoming_.empty() && incoming_.front().arrivalUs <= clock_.nowUs())
      incoming_.pop_front();
  }
  void discardOutput() override {}
  int queuedCount() override {
    if (!open_ || drive_.disconnected()) return 0;
    int count = 0;
    for (const Byte& b : incoming_) {
      if (b.arrivalUs > clock_.nowUs()) break;
      ++count;
    }
    return count;
  }
  int read(std::uint8_t* data, int size) override {
    if (!open_) return -1;
    const int available = std::min(queuedCount(), size);
    for (int i = 0; i < available; ++i) {
      data[i] = incoming_.front().value;
      incoming_.pop_front();
    }
    return available;
  }
  int write(const std::uint8_t* data, int size) override {
    if (!open_) return -1;
    if (drive_.disconnected()) return size;
    const std::int64_t wireUs = sim::byteWireUs(settings_.baudRate);
    const bool understood = settings_.baudRate == drive_.baudRate() &&
                            settings_.parity == Parity::None && settings_.dataBits == 8 &&
                            settings_.stopBits == 1;
    for (int i = 0; i < size; ++i) {
      txFreeUs_ = std::max(txFreeUs_, clock_.nowUs()) + wireUs;
      if (!understood) continue;
      const std::size_t heard = drive_.commandLog().size();
      const int flags = drive_.modeFlags();
      sim::ReplyPlan plan = drive_.receivePlanned(data[i], txFreeUs_);
      const bool framed = drive_.commandLog().size() > heard;
      if (framed) oracle_.heard(drive_.commandLog().back().text, flags, drive_.modeFlags());
      const bool altered = !plan.bytes.empty() && !clean && alter(plan);
      if (framed) oracle_.replied(drive_.commandLog().back().text, altered);
      if (!plan.bytes.empty()) deliver(plan, txFreeUs_);
    }
    return size;
  }
  void setRts(bool) override {}
  void setDtr(bool) override {}
  bool waitForBytes(int count, std::int64_t timeoutMs) override {
    if (queuedCount() >= count) return true;
    const std::int64_t deadline = clock_.nowUs() + std::max<std::int64_t>(timeoutMs, 0) * 1000;
    if (open_ && !drive_.disconnected() && count > 0 &&
        static_cast<int>(incoming_.size()) >= count && incoming_[count - 1].arrivalUs <= deadline) {
      clock_.sleepUntilUs(incoming_[count - 1].arrivalUs);
      return true;
    }
    clock_.sleepUntilUs(deadline);
    return queuedCount() >= count;
  }
  std::string lastError() const override { return {}; }

 private:
  struct Byte {
    std::int64_t arrivalUs;
    std::uint8_t value;
  };

  // What the line does to one reply; most byte values pass it as it is.
  std::string noise() {
    std::string bytes(input_.backByte() % 9, '\0');
    for (char& c : bytes) c = static_cast<char>(input_.backByte());
    return bytes;
  }

  // True when the line did anything to the reply.
  bool alter(sim::ReplyPlan& plan) {
    std::string& bytes = plan.bytes;
    const std::uint8_t choice = input_.backByte();
    if (choice < 160) return false;
    if (choice < 176) {  // corrupted: up to four bytes replaced
      const int n = 1 + input_.backByte() % 4;
      for (int i = 0; i < n && !bytes.empty(); ++i)
        bytes[input_.backByte() % bytes.size()] = static_cast<char>(input_.backByte());
    } else if (choice < 192) {  // cut short
      bytes.resize(input_.backByte() % bytes.size());
    } else if (choice < 208) {  // dropped
      bytes.clear();
    } else if (choice < 224) {  // delayed by up to a second
      plan.delayMs += input_.backByte() * 4;
    } else if (choice < 232) {  // split with a pause
      plan.splitAt = 1 + input_.backByte() % bytes.size();
      plan.splitPauseMs = input_.backByte();
    } else if (choice < 240) {  // noise before or after
      const std::string extra = noise();
      bytes = choice & 1 ? extra + bytes : bytes + extra;
    } else if (choice < 248) {  // echoed twice
      bytes += bytes;
    } else {
      return false;
    }
    return true;
  }

  void deliver(const sim::ReplyPlan& plan, std::int64_t commandEndUs) {
    const std::int64_t wireUs = sim::byteWireUs(drive_.baudRate());
    std::int64_t at = std::max<std::int64_t>(
        rxFreeUs_, commandEndUs + sim::kTurnaroundUs + plan.delayMs * 1000LL);
    for (std::size_t i = 0; i < plan.bytes.size(); ++i) {
      if (plan.splitAt > 0 && static_cast<int>(i) == plan.splitAt) at += plan.splitPauseMs * 1000LL;
      at += wireUs;
      incoming_.push_back({at, static_cast<std::uint8_t>(plan.bytes[i])});
    }
    rxFreeUs_ = at;
  }

  VirtualClock& clock_;
  sim::SimulatedDrive& drive_;
  Input& input_;
  Oracle& oracle_;
  bool open_ = false;
  LineSettings settings_;
  std::int64_t txFreeUs_ = 0;
  std::int64_t rxFreeUs_ = 0;
  std::deque<Byte> incoming_;
};

// The controls of the window by what an operator can do with them.
struct Controls {
  std::vector<ControlId> buttons;  // buttons and check boxes
  std::vector<ControlId> choices;  // choice lists and radio groups
  std::vector<ControlId> fields;   // edits and memos
  std::vector<ControlId> scrollBars;
};

const Controls& controls(const WindowModel& window) {
  static const Controls result = [&] {
    Controls c;
    for (int i = 0; i < kControlCount; ++i) {
      const auto id = static_cast<ControlId>(i);
      switch (window.spec(id).kind) {
        case ControlKind::Button:
        case ControlKind::BitBtn:
        case ControlKind::CheckBox:
          c.buttons.push_back(id);
          break;
        case ControlKind::ComboBox:
        case ControlKind::RadioGroup:
          c.choices.push_back(id);
          break;
        case ControlKind::Edit:
        case ControlKind::Memo:
          c.fields.push_back(id);
          break;
        case ControlKind::ScrollBar:
          c.scrollBars.push_back(id);
          break;
        default:
          break;
      }
    }
    return c;
  }();
  return result;
}

// KINEXA_FUZZ_TRACE=1 shows where an input leads (for writing seeds).
bool tracing() {
  static const bool trace = std::getenv("KINEXA_FUZZ_TRACE") != nullptr;
  return trace;
}

ControlId pick(const WindowModel& window, const std::vector<ControlId>& ids, std::uint8_t byte) {
  const ControlId id = ids[byte % ids.size()];
  if (tracing()) std::fprintf(stderr, "operator: %s\n", window.spec(id).name);
  return id;
}

// Commands a named fault of the drive may aim at; "before" puts garbage ahead of a reply.
constexpr const char* kFaultCommands[] = {"",  "a0", "a2", "s", "e",     "g",
                                          "z", "b",  "j",  "m", "before"};

void switchDriveFault(sim::SimulatedDrive& drive, Input& input) {
  const auto fault = static_cast<sim::Fault>(input.byte() % 9);
  const int count = input.byte() % 8 * (fault == sim::Fault::SlowReplies ? 50 : 1);
  const char* command = kFaultCommands[input.byte() % std::size(kFaultCommands)];
  drive.setFault(fault, count, command);
}

// One operator action (or a change of the drive) chosen by the input. True when it was an
// action on the window other than showing a page, which may ask for changes of the drive.
bool act(std::uint8_t action, Kinexa& k, sim::SimulatedDrive& drive, Input& input) {
  WindowModel& w = k.window;
  const Controls& c = controls(w);
  const int kind = action % 11;
  switch (kind) {
    case 0:
      w.click(pick(w, c.buttons, input.byte()));
      break;
    case 1: {  // a page of PageControl1, the diagnosis page among them
      const int pages = static_cast<int>(w.state(ControlId::PageControl1).items.size());
      const int page = input.byte() % std::max(pages, 6);
      w.choose(ControlId::PageControl1, page);
      break;
    }
    case 2: {
      const ControlId id = pick(w, c.choices, input.byte());
      const int items = static_cast<int>(w.state(id).items.size());
      w.choose(id, items > 0 ? input.byte() % items : 0);
      break;
    }
    case 3: {
      const ControlId id = pick(w, c.fields, input.byte());
      w.typeText(id, input.text(12));
      break;
    }
    case 4:
      w.mouseDown(input.byte() & 1 ? ControlId::Button6 : ControlId::Button7);
      break;
    case 5:
      w.mouseUp(input.byte() & 1 ? ControlId::Button6 : ControlId::Button7);
      break;
    case 6:
      w.click(ControlId::Button51);  // the terminal
      break;
    case 7:
      w.keyPress(ControlId::Memo93, static_cast<char>(input.byte()));
      break;
    case 8: {
      const ControlId id = pick(w, c.scrollBars, input.byte());
      const ControlState& s = w.state(id);
      const int span = std::max(s.maximum - s.minimum, 0) + 1;
      w.scroll(id, s.minimum + input.byte() % span);
      break;
    }
    case 9:
      switchDriveFault(drive, input);
      break;
    case 10: {  // a button held: mouse down, click, mouse up
      const ControlId id = pick(w, c.buttons, input.byte());
      w.mouseDown(id);
      w.click(id);
      w.mouseUp(id);
      break;
    }
  }
  return kind != 1 && kind != 9;
}

// The link has served everything the operator asked for and runs on its own.
bool servedAll(const Kinexa& k) {
  return k.link.linkPhase == LinkPhase::Poll && k.link.pendingRequest == kNoRequest &&
         k.cycle.cycleRunning == 0 && k.link.terminalMode == 0 && k.live.jogMinusHeld == 0 &&
         k.live.jogPlusHeld == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  constexpr int kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
  const int modelCode = 1 + input.byte() % 8;
  const std::uint8_t line = input.byte();
  sim::DriveChoice choice{modelCode, kBaudRates[line % 5],
                          sim::busTypeFor(modelCode, line & 0x80   ? "EPN"
                                                     : line & 0x40 ? "EIP"
                                                                   : "")};

  VirtualClock clock;
  sim::SimulatedDrive drive(choice);
  Oracle oracle;
  FuzzedLine device(clock, drive, input, oracle);
  WindowModel window(windowDesign());
  Kinexa k(device, clock, window);
  k.port.comDevices[0] = "sim";
  createMainWindow(k);
  TickSchedule schedule;

  int cleanTicks = 0;     // ticks left to run with a clean line, taking no input
  int ticksAfterEnd = 0;  // ticks run since the input ran out
  for (int tick = 0; tick < kMaxTicks; ++tick) {
    if (input.empty() && ++ticksAfterEnd > kCleanTicksAfterInput) break;
    oracle.tick = tick;
    bool acted = false;
    if (cleanTicks > 0) {
      --cleanTicks;
    } else {
      const std::uint8_t action = input.byte();
      if (action >= 0x80) {
        // Set before the action: a handler may send at once (a load, a terminal key).
        oracle.asked = true;
        acted = act(action - 0x80, k, drive, input);
        if (!acted && servedAll(k)) oracle.asked = false;
      } else if (action >= 0x70) {
        cleanTicks = (action - 0x6F) * 20;
      }
    }
    device.clean = cleanTicks > 0;

    const std::int64_t startUs = std::max(clock.nowUs(), schedule.nextDueUs);
    if (!runNextTick(k, schedule)) {
      std::fprintf(stderr, "the timer stopped at tick %d, phase %d\n", tick,
                   phaseNumber(k.link.linkPhase));
      std::abort();
    }
    if (clock.nowUs() - startUs > kLongestTickUs) {
      std::fprintf(stderr, "tick %d kept the thread %lld ms, phase %d\n", tick,
                   static_cast<long long>((clock.nowUs() - startUs) / 1000),
                   phaseNumber(k.link.linkPhase));
      std::abort();
    }
    if (!acted && servedAll(k)) oracle.asked = false;
    if (k.link.modelCode < 0 || k.link.modelCode > 8) {
      std::fprintf(stderr, "model code %d\n", k.link.modelCode);
      std::abort();
    }
    if (tracing())
      std::fprintf(stderr, "tick %d at %lld ms: phase %d, model %d, terminal %d, %s\n", tick,
                   static_cast<long long>(clock.nowMs()), phaseNumber(k.link.linkPhase),
                   k.link.modelCode, k.link.terminalMode, k.link.statusText.c_str());
  }
  return 0;
}
