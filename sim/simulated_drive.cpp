/*
 * Simulates a motor drive that is spoken to in short text commands over a serial line.
 * receivePlanned() is the way in: it moves the motion on to the byte's time, gathers bytes until
 * commandLength() says the command is whole, logs it, runs it through execute() and passes the
 * reply through applyFaults(), which may replace, delay, split or drop it. The model code decides
 * which parameters, identity rows and reply forms exist; the dialect words them. Time advances
 * only through the times callers pass in, and nothing here locks, so callers on several threads
 * must take turns.
 */
#include "sim/simulated_drive.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace kinexa::sim {

namespace {

// The drive's positioning speed unit: 10 position units per second per rpm.
constexpr std::int64_t kUnitsPerSecondPerRpm = 10;
// Also the highest entry number a j command may ask for, and the count of letters in the j1 reply.
constexpr int kMaxFailures = 10;

// Models 2, 6 and 7 reply in short form: r and q without leading letters, and v in four characters
// instead of five.
bool isLongReplyModel(int model) {
  return model != 2 && model != 6 && model != 7;
}

bool allDigits(const std::string& text) {
  // Empty text does not pass, so a missing number is refused instead of being read as 0.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int toNumber(const std::string& digits) {
  // atoi does not report overflow. Callers check for digits first, and the longest text they pass,
  // the seven digits of an f value, fits an int.
  return std::atoi(digits.c_str());
}

// Sign and (width - 1) digits, clamped to what fits.
std::string signedField(std::int64_t value, int width) {
  // Width 5 leaves four digits, so -12345 becomes -9999. Without the clamp a large value would
  // lengthen the reply, whose fields have fixed places.
  std::int64_t limit = 1;
  for (int i = 1; i < width; ++i) limit *= 10;
  std::int64_t magnitude = std::min<std::int64_t>(value < 0 ? -value : value, limit - 1);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%0*lld", value < 0 ? '-' : '+', width - 1,
                static_cast<long long>(magnitude));
  return buffer;
}

std::string unsignedField(std::int64_t value, int width) {
  // All of the width goes to digits and negative values become 0: at width 5, 123456 gives 99999
  // and -3 gives 00000.
  std::int64_t limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lld", width,
                static_cast<long long>(std::clamp<std::int64_t>(value, 0, limit - 1)));
  return buffer;
}

std::string padded(std::string text, std::size_t width) {
  // resize() cuts as well as fills, so the result has exactly `width` characters.
  text.resize(width, ' ');
  return text;
}

// g-parameter factory values and list ranges, by number.
struct GDefault {
  int number;
  std::int32_t factory;
  std::int32_t max;
};

// Numbers a model has but this table lacks start from factory 0 and Param's own maximum, until the
// constructor's later rules change them.
constexpr GDefault kGDefaults[] = {
    {0, 400, 99999},   {1, 20, 99999},   {2, 100, 99999},  {3, 50, 99999},    {4, 300, 99999},
    {5, 50, 99999},    {7, 30, 99999},   {8, 100, 99999},  {9, 10, 99999},    {10, 1, 99999},
    {11, 1, 99999},    {12, 4, 11},      {13, 0, 99999},   {14, 1, 127},      {15, 0, 1},
    {16, 0, 2},        {17, 100, 99999}, {18, 500, 99999}, {24, 100, 150},    {25, 0, 2},
    {26, 100, 99999},  {27, 50, 99999},  {28, 0, 1},       {29, 5, 99999},    {30, 0, 1},
    {31, 0, 3},        {32, 0, 4},       {33, 0, 2},       {34, 1024, 99999}, {35, 0, 1},
    {36, 1, 1},        {37, 1, 1},       {38, 1, 1},       {39, 0, 1},        {40, 0, 1},
    {41, 1234, 99999}, {42, 0, 1},       {43, 0, 9},       {44, 0, 1},        {46, 0, 5},
    {48, 0, 1},        {49, 1, 15},      {50, 2, 15},      {51, 3, 15},       {52, 4, 15},
    {54, 0, 15},       {60, 0, 99999},   {61, 63, 63},     {70, 0, 99999},    {71, 0, 1},
    {80, 150, 99999},  {81, 100, 99999}, {82, 80, 99999},  {160, 0, 8},
};

// The g-numbers each model has (those its parameter read-out asks for).
std::vector<int> gNumbersOf(int model) {
  std::vector<int> numbers;
  // Both ends are included: range(13, 18) adds six numbers.
  auto range = [&](int from, int to) {
    for (int n = from; n <= to; ++n) numbers.push_back(n);
  };
  range(0, 5);
  range(7, 11);
  switch (model) {
    case 1:
    case 3:
      range(13, 18), range(24, 34), range(36, 44);
      break;
    case 2:
      range(12, 14);
      break;
    case 4:
    case 5:
      numbers.insert(numbers.end(), {13, 15, 16, 17, 18, 24, 25, 27, 34, 39, 44, 46});
      range(48, 52), numbers.push_back(54);
      break;
    case 6:
      range(13, 17), numbers.push_back(24), numbers.push_back(26);
      break;
    case 7:
      range(13, 24);
      break;
    case 8:
      numbers.insert(numbers.end(), {13, 15, 16, 17, 18, 25});
      range(27, 35), numbers.push_back(39), range(41, 44), numbers.push_back(46);
      range(48, 52);
      numbers.insert(numbers.end(), {54, 60, 61, 70, 71, 80, 81, 82});
      range(100, 106), range(120, 126), range(140, 146), numbers.push_back(160);
      break;
    default:
      break;
  }
  return numbers;
}

std::vector<std::string> factoryIdentity(int model) {
  // Row order matters: the a command asks by index, and busRowOf() expects the bus type in row 2
  // for models 2, 6 and 7 and in row 3 for the others.
  switch (model) {
    case 1:
      return {"QM11 24V", "V2.14", "LCD 5x7", "RS485", "i=12:1", "11004711", "14.03.23"};
    case 2:
      return {"QM12 24V", "V1.07", "CANopen", "i=25:1"};
    case 3:
      return {"QM13 24V", "V2.14", "LCD 5x7", "Profibus", "i=50:1", "13002205", "02.11.22"};
    case 4:
      return {"QM14 48V", "V3.02", "EC 4096", "CANopen", "i=12:1", "14000318", "21.06.23"};
    case 5:
      return {"QM15 48V", "V3.02", "EC 4096", "Profibus", "i=25:1", "15000777", "05.09.23"};
    case 6:
      return {"QM16LV 24", "V1.30", kBusTavon, "i=12:1", "ENC  4096", "SN 160042"};
    case 7:
      return {"QM17TS 24", "V1.12", "RS485", "i=12:1", "4096", "17000123"};
    case 8:
      return {"QM18 48V", "V4.01",    "OLED",   "PROFINET", "i=25:1",
              "18000901", "12.01.24", "HW 2.1", "PCM"};
    default:
      return {};
  }
}

// Part of the parameter groups that the reset commands restore.
bool isControllerParameter(int g) {
  return g <= 2;
}
bool isDisplayParameter(int model, int g) {
  // g44 belongs here on models 1 and 3 only; on models 4, 5 and 8 the S11101 command restores it
  // with the standard parameters.
  return g == 30 || g == 31 || g == 32 || g == 33 || g == 43 || (model == 8 && g == 35) ||
         ((model == 1 || model == 3) && g == 44);
}

}  // namespace

SimulatedDrive::SimulatedDrive(int modelCode, int baudRate)
    : modelCode_(modelCode), baudRate_(baudRate), identity_(factoryIdentity(modelCode)) {
  // Other codes leave both maps empty: parameter reads and writes are refused, and the motion code
  // uses its fallback values.
  if (modelCode_ >= 1 && modelCode_ <= 8) {
    int lastE = (modelCode_ == 2 || modelCode_ == 6) ? 4 : 5;
    for (int n = 0; n <= lastE; ++n) e_[n] = Param{};
    if (modelCode_ == 8)
      for (int n = 10; n <= 16; ++n) e_[n] = Param{};
    e_[1].factory = 1000000;   // limit 1
    e_[2].factory = -1000000;  // limit 2
    e_[4].factory = 100;       // jog step
    // The positions e10 to e16 start at 1000, 2000 and so on up to 7000.
    for (int n = 10; n <= 16 && modelCode_ == 8; ++n) e_[n].factory = 1000 * (n - 9);
    // Seven digits, the most that the sign-and-seven-digits field of an e value can carry.
    for (auto& [n, p] : e_) p.max = 9999999;

    for (int n : gNumbersOf(modelCode_)) {
      Param p;
      p.factory = 0;
      // The order counts, as later rules overwrite earlier ones: the table gives g44 factory 0 and
      // maximum 1, then models 4 and up replace them with 50 and 99999.
      for (const GDefault& d : kGDefaults) {
        if (d.number == n) p.factory = d.factory, p.max = d.max;
      }
      // g120 to g126 start at 300, g100 to g106 and g140 to g146 at 50.
      if (n >= 100 && n <= 146) p.factory = (n >= 120 && n < 140) ? 300 : 50;
      if (modelCode_ >= 4 && n == 44) p.factory = 50, p.max = 99999;  // d-Pos
      // This flag stops h commands in answerWrite(); setGParameter() does not look at it, so code
      // calling that directly can still change the value.
      p.readOnly = n == 34 || (modelCode_ == 7 && n >= 19 && n <= 23);
      g_[n] = p;
    }
    resetParameters();
  }
  // Two past failures to begin with, newest first, in the form the model reports. The letters are
  // what raiseFailure() would make of the same two codes. identity_ must be filled by now, since
  // model 6 decides the form by its bus type.
  if (letterFailureForm())
    failures_ = {'B', 'A'};
  else
    failures_ = {0x0B, 0x06};
}

SimulatedDrive::SimulatedDrive(const DriveChoice& choice)
    : SimulatedDrive(choice.modelCode, choice.baudRate) {
  // An empty bus type keeps the model's factory row.
  if (!choice.busType.empty()) setBusType(choice.busType);
}

void SimulatedDrive::resetParameters() {
  // Values only: motion, mode flags and the failure list stay as they are.
  for (auto& [n, p] : e_) p.value = p.factory;
  for (auto& [n, p] : g_) p.value = p.factory;
}

std::vector<std::string> SimulatedDrive::commandTexts() const {
  std::vector<std::string> texts;
  texts.reserve(log_.size());
  for (const CommandRecord& r : log_) texts.push_back(r.text);
  return texts;
}

// ---- identification ----

int SimulatedDrive::lastIdentityRow() const {
  return static_cast<int>(identity_.size()) - 1;
}

std::string SimulatedDrive::identityRow(int row) const {
  if (row < 0 || row > lastIdentityRow()) return {};
  // These two rows of model 6 are fetched with s11107 and s11111 and end with the trailer's first
  // character; the other rows are the bare ten characters.
  if (modelCode_ == 6 && row >= 4) return padded(identity_[row], 10) + dialect_.trailer[0];
  return padded(identity_[row], 10);
}

void SimulatedDrive::setIdentityRow(int row, std::string text) {
  if (row < 0 || row > 8) return;
  // Rows skipped over become empty ones: setting row 8 on model 2, which starts with four rows,
  // gives it nine, and lastIdentityRow() then reports 8.
  if (row >= static_cast<int>(identity_.size())) identity_.resize(row + 1);
  if (text.size() > 10) text.resize(10);
  identity_[row] = std::move(text);
}

static int busRowOf(int model) {
  return (model == 2 || model == 6 || model == 7) ? 2 : 3;
}

void SimulatedDrive::setBusType(std::string text) {
  setIdentityRow(busRowOf(modelCode_), std::move(text));
}

std::string SimulatedDrive::busType() const {
  int row = busRowOf(modelCode_);
  return row <= lastIdentityRow() ? identity_[row] : std::string();
}

// ---- parameters ----

std::string SimulatedDrive::eParameter(int number) const {
  auto it = e_.find(number);
  return it == e_.end() ? std::string() : signedField(it->second.value, 8);
}

std::string SimulatedDrive::gParameter(int number) const {
  auto it = g_.find(number);
  return it == g_.end() ? std::string() : unsignedField(it->second.value, 5);
}

bool SimulatedDrive::setEParameter(int number, std::int32_t value) {
  auto it = e_.find(number);
  // The range is the same on both sides of zero. An unknown number or a value outside it returns
  // false and changes nothing.
  if (it == e_.end() || value > it->second.max || value < -it->second.max) return false;
  it->second.value = value;
  return true;
}

bool SimulatedDrive::setGParameter(int number, std::int32_t value) {
  auto it = g_.find(number);
  if (it == g_.end() || value < 0 || value > it->second.max) return false;
  it->second.value = value;
  return true;
}

// ---- motion ----

void SimulatedDrive::setPosition(std::int32_t position) {
  // Positions are kept in thousandths so that the short steps between two bytes keep their
  // fractions. The value is widened first, because times 1000 anything beyond about 2.1 million
  // would overflow 32 bits.
  positionMilli_ = static_cast<std::int64_t>(position) * 1000;
}

int SimulatedDrive::speedRpm() const {
  if (!moving_) return 0;
  if (speedRunning_) return speedMoveRpm_;
  int v = g_.count(4) ? g_.at(4).value : 300;
  // A positioning move runs at the speed in g4, with its sign taken from the direction to the
  // target; a speed move carries its own sign.
  return targetMilli_ >= positionMilli_ ? v : -v;
}

int SimulatedDrive::currentMa() const {
  return moving_ ? 850 : 120;
}

int SimulatedDrive::statusWord() const {
  int word = 0;
  bool speedMode = (modeFlags_ & 0x10) != 0;
  // g9 is in whole positions, so it is scaled to thousandths: with 10, a drive standing at 95 for
  // a target of 100 counts as having arrived.
  std::int64_t window = (g_.count(9) ? g_.at(9).value : 10) * 1000LL;
  // In speed mode bit 0x0008 means that the drive is running; in positioning mode, that it stands
  // within the window around its target.
  if (speedMode ? speedRunning_ : (!moving_ && std::llabs(positionMilli_ - targetMilli_) <= window))
    word |= 0x0008;
  if (moving_) word |= 0x0010;
  if (failureActive_) word |= 0x0100;
  // Extra bits can be added this way, but none of the computed ones cleared.
  return word | extraStatusBits_;
}

void SimulatedDrive::advanceTo(std::int64_t timeUs) {
  // An equal or earlier time moves nothing, so several bytes may carry the same time.
  if (timeUs <= nowUs_) return;
  std::int64_t elapsedUs = timeUs - nowUs_;
  // Taken over even while standing still; otherwise the idle time would count as travel once a
  // move starts.
  nowUs_ = timeUs;
  if (!moving_) return;
  // milli-units moved = rpm * units/s/rpm * 1000 * elapsed / 1e6
  std::int64_t rpm = speedRpm();
  // At 300 rpm one byte time at 9600 baud, 1042 us, gives 300 * 10 * 1042 / 1000 = 3126
  // thousandths, or 3.126 positions.
  std::int64_t step = rpm * kUnitsPerSecondPerRpm * elapsedUs / 1000;
  if (speedRunning_) {
    positionMilli_ += step;
    return;
  }
  std::int64_t remaining = targetMilli_ - positionMilli_;
  // Comparing sizes works in both directions, as the step already points at the target. A step
  // that reaches or passes it lands exactly on it and ends the move.
  if (std::llabs(step) >= std::llabs(remaining)) {
    positionMilli_ = targetMilli_;
    moving_ = false;
  } else {
    positionMilli_ += step;
  }
}

void SimulatedDrive::startMove() {
  std::int32_t target = e_.count(0) ? e_.at(0).value : 0;
  if (modeFlags_ & 0x10) {
    // In speed mode e0 is a speed, and since it can hold seven digits it is limited here: 5000
    // runs at 3000. A speed of 0 starts nothing and ends a running move.
    speedMoveRpm_ = std::clamp(target, -3000, 3000);
    speedRunning_ = speedMoveRpm_ != 0;
    moving_ = speedRunning_;
    return;
  }
  targetMilli_ = static_cast<std::int64_t>(target) * 1000;
  speedRunning_ = false;
  // A target equal to the present position starts no move, so the status reports arrival at once.
  moving_ = targetMilli_ != positionMilli_;
}

void SimulatedDrive::stopMove() {
  moving_ = false;
  speedRunning_ = false;
  speedMoveRpm_ = 0;
  // The division drops the fraction towards zero: 12345 becomes 12000 and -12345 becomes -12000.
  // targetMilli_ keeps the old target.
  positionMilli_ = positionMilli_ / 1000 * 1000;  // stops on a whole unit, short of the target
}

// ---- failures ----

bool SimulatedDrive::letterFailureForm() const {
  // Models 2 and 7 list failures as letters, and so does model 6 unless its bus type begins with
  // TAVON. The form also sets the length of a j command: two bytes with letters, three without.
  if (modelCode_ == 2 || modelCode_ == 7) return true;
  if (modelCode_ == 6) return busType().rfind("TAVON", 0) != 0;
  return false;
}

void SimulatedDrive::raiseFailure(int code) {
  failureActive_ = true;
  // A failure ends any move, and m is refused until S11103 clears the active flag.
  stopMove();
  // Number entries are read back as two hex digits, so only the low byte is kept. On the letter
  // drives the switch replaces it: 0x0C is stored as 'B', 0x33 as 'E'.
  int entry = code & 0xFF;
  if (letterFailureForm()) {
    // The letter drives know fewer causes; map the code onto the nearest one.
    switch (code) {
      case 0x06:
      case 0x07:
      case 0x0D:
        entry = 'A';
        break;
      case 0x0B:
      case 0x0C:
        entry = 'B';
        break;
      case 0x20:
        entry = 'C';
        break;
      case 0x0A:
      case 0x21:
        entry = 'D';
        break;
      default:
        entry = 'E';
        break;
    }
  }
  // The newest entry goes first, so the resize drops the oldest one when an eleventh arrives.
  failures_.insert(failures_.begin(), entry);
  if (failures_.size() > kMaxFailures) failures_.resize(kMaxFailures);
}

// ---- faults ----

void SimulatedDrive::setFault(Fault fault, int count, std::string command) {
  fault_ = fault;
  faultCount_ = count;
  faultCommand_ = std::move(command);
  // Counting starts over with each new fault.
  commandsSinceFault_ = 0;
  // Disconnect with a count of 0 or less takes effect at once; with 3, the drive vanishes at the
  // first byte after its third command. Setting another fault brings the drive back.
  disconnected_ = fault == Fault::Disconnect && count <= 0;
}

void SimulatedDrive::setReplyOverride(const std::string& command, std::string reply) {
  // Empty text removes the override, so it cannot stand for silence; Fault::Silent does that.
  if (reply.empty())
    replyOverrides_.erase(command);
  else
    replyOverrides_[command] = std::move(reply);
}

// The command-specific faults hit the commands that begin with the fault's command text.
bool SimulatedDrive::faultApplies(const std::string& command) const {
  // An empty fault text matches no command, although it is a prefix of all of them. "g1" hits both
  // g10 and g15.
  return !faultCommand_.empty() && command.rfind(faultCommand_, 0) == 0;
}

bool SimulatedDrive::refusedByFault(const std::string& command) const {
  return (fault_ == Fault::ErrorReplyFor || fault_ == Fault::ShortErrorReplyFor) &&
         faultApplies(command);
}

ReplyPlan SimulatedDrive::applyFaults(const std::string& command, std::string reply) {
  ReplyPlan plan;
  // The override is put in before the fault, so a delay, a split or garbage applies to the
  // replaced text too.
  if (auto it = replyOverrides_.find(command); it != replyOverrides_.end()) reply = it->second;
  // Commands that get no reply count as well.
  ++commandsSinceFault_;
  switch (fault_) {
    case Fault::None:
    case Fault::Disconnect:
      break;
    case Fault::Silent:
      reply.clear();
      break;
    case Fault::SilentAfterCommands:
      if (commandsSinceFault_ > faultCount_) reply.clear();
      break;
    case Fault::ErrorReplyFor:
      // Filled to the length of the reply it replaces, unlike the short form below.
      if (faultApplies(command)) reply = filledErrorReply(reply.size());
      break;
    case Fault::ShortErrorReplyFor:
      if (faultApplies(command)) reply = dialect_.errorText;
      break;
    case Fault::SlowReplies:
      // For slow and split replies the fault's count is a time in milliseconds, with 200 and 50 as
      // defaults.
      plan.delayMs = faultCount_ > 0 ? faultCount_ : 200;
      break;
    case Fault::SplitReplies:
      if (reply.size() >= 2) {
        // Half is rounded down: seven bytes split after the third. A single byte cannot be split,
        // hence the size check.
        plan.splitAt = static_cast<int>(reply.size() / 2);
        plan.splitPauseMs = faultCount_ > 0 ? faultCount_ : 50;
      }
      break;
    case Fault::GarbageBytes:
      if (!reply.empty()) {
        std::string junk;
        int n = faultCount_ > 0 ? faultCount_ : 3;
        // Here the command text serves as an option: "0xff" picks that byte, "before" puts the
        // junk in front, and anything else leaves it behind the reply. A count of 5 gives "#~*#~".
        for (int i = 0; i < n; ++i) junk += faultCommand_ == "0xff" ? '\xff' : "#~*"[i % 3];
        reply = faultCommand_ == "before" ? junk + reply : reply + junk;
      }
      break;
  }
  plan.bytes = std::move(reply);
  return plan;
}

// ---- framing ----

// Total length of the command that begins with `prefix`, or -1 for an unknown command.
int SimulatedDrive::commandLength(const std::string& prefix) const {
  bool m8 = modelCode_ == 8;
  int eDigits = m8 ? 2 : 1;
  int gDigits = m8 ? 3 : 2;
  // The first letter alone fixes the length, so `prefix` must not be empty. An f write is
  // f0+0001000 with ten bytes, or f00+0001000 with eleven on model 8.
  switch (prefix[0]) {
    case 'a':
      return 2;
    case 'e':
      return 1 + eDigits;
    case 'g':
    case 'b':
      return 1 + gDigits;
    case 'f':
    case 'F':
      return 1 + eDigits + 8;
    case 'h':
    case 'H':
      return 1 + gDigits + 5;
    case 'j':
      return letterFailureForm() ? 2 : 3;
    case 'z':
    case 'r':
    case 'q':
    case 'v':
    case 'm':
    case 'o':
    case 'n':
    case 'P':
    case 'K':
      return 1;
    case 't':
    case 'x':
    case 'L':
    case 'T':
    case 'X':
      return 2;
    case 'S':
    case 's':
      return 6;
    default:
      return -1;
  }
}

std::string SimulatedDrive::receive(std::uint8_t byte, std::int64_t timeUs) {
  return receivePlanned(byte, timeUs).bytes;
}

ReplyPlan SimulatedDrive::receivePlanned(std::uint8_t byte, std::int64_t timeUs) {
  if (disconnected_) return {};
  // Checked before the byte is used, so this byte is lost and the reply to the last counted
  // command has still gone out.
  if (fault_ == Fault::Disconnect && commandsSinceFault_ >= faultCount_) {
    disconnected_ = true;
    return {};
  }
  advanceTo(timeUs);
  char c = static_cast<char>(byte);
  // Once F or H has begun, a blank or line end is part of the data instead of ending the command.
  bool takesRawData = !pending_.empty() && (pending_[0] == 'F' || pending_[0] == 'H');
  if (!takesRawData && (c == '\r' || c == '\n' || c == ' ' || c == '\0')) {
    pending_.clear();  // line ends and blanks (typed at a terminal) abandon a partial command
    return {};
  }
  pending_ += c;
  std::string command;
  if (pending_.size() == 1 && (c == '.' || c == ',')) {
    command = pending_;
  } else {
    // An unknown first letter has length -1, which makes it a whole command of one byte; it is
    // logged and answered with an error.
    int length = commandLength(pending_);
    if (length > 0 && static_cast<int>(pending_.size()) < length) return {};
    command = pending_;
  }
  pending_.clear();
  log_.push_back({timeUs / 1000, baudRate_, command});
  if (refusedByFault(command)) {
    // A command the drive refuses changes nothing in it: it runs only to learn the length
    // of its reply, and the drive is put back as it was.
    const SimulatedDrive before = *this;
    // The copy was made after the log entry, so restoring it keeps the record. applyFaults() has
    // to follow the restore, or its command count would be undone.
    std::string reply = execute(command);
    *this = before;
    return applyFaults(command, std::move(reply));
  }
  return applyFaults(command, execute(command));
}

// ---- command execution ----

// The drive's own refusal, as its dialect words it.
std::string SimulatedDrive::errorReply(std::size_t expectedLength) const {
  // Callers name a reply length for the kind of command; it matters only for a dialect that fills
  // its error replies.
  return dialect_.errorFillsReply ? filledErrorReply(expectedLength) : dialect_.errorText;
}

// The error text, then blanks and the trailer up to `expectedLength` when that is longer.
std::string SimulatedDrive::filledErrorReply(std::size_t expectedLength) const {
  std::string reply = dialect_.errorText;
  const std::size_t filled = reply.size() + dialect_.trailer.size();
  // A shorter length gives the bare error text without the trailer. With two characters of text
  // and one of trailer, a length of 10 gives seven blanks.
  if (expectedLength >= filled)
    reply += std::string(expectedLength - filled, ' ') + dialect_.trailer;
  return reply;
}

std::string SimulatedDrive::hexField(int value, int width) const {
  char buffer[16];
  // The value is masked to the digits asked for, 8 bits for width 2 and 16 otherwise, so the field
  // cannot grow.
  std::snprintf(buffer, sizeof buffer, dialect_.lowerCaseHex ? "%0*x" : "%0*X", width,
                value & (width == 2 ? 0xFF : 0xFFFF));
  return buffer;
}

// A decimal value in `width` characters as the dialect pads it; `liveG` for the live values
// model code 7 reads with "g", which carry no sign unless the dialect gives one.
std::string SimulatedDrive::decimalValue(std::int64_t value, int width, bool liveG) const {
  // One place is kept for the sign, so width 5 holds -9999 to 9999. The value 312 then reads +0312
  // with zeros, 00312 as an unsigned live value, "  312" with blanks and " +312" with a
  // blank-padded sign.
  std::int64_t limit = 1;
  for (int i = 1; i < width; ++i) limit *= 10;
  const long long clamped = static_cast<long long>(std::clamp(value, -(limit - 1), limit - 1));
  char buffer[32];
  switch (dialect_.decimals) {
    case DecimalStyle::Zeros:
      return liveG ? unsignedField(value, width) : signedField(value, width);
    case DecimalStyle::SignedZeros:
      return signedField(value, width);
    case DecimalStyle::Blanks:
      std::snprintf(buffer, sizeof buffer, "%*lld", width, clamped);
      return buffer;
    case DecimalStyle::BlankSign:
      std::snprintf(buffer, sizeof buffer, "%+*lld", width, clamped);
      return buffer;
  }
  return signedField(value, width);
}

std::string SimulatedDrive::execute(const std::string& command) {
  switch (command[0]) {
    case '.':
    case ',': {
      // One jog step; ignored in speed mode and while a move runs.
      if (!moving_ && !(modeFlags_ & 0x10)) {
        // The jog step is e4, up for a comma and down for a full stop. Neither the limits e1 and
        // e2 nor targetMilli_ take part, so a jog that leaves the g9 window clears status bit
        // 0x0008.
        std::int64_t step = (e_.count(4) ? e_.at(4).value : 100) * 1000LL;
        positionMilli_ += command[0] == ',' ? step : -step;
      }
      return {};
    }
    case 'f':
    case 'F':
      return answerWrite(command, true, modelCode_ == 8 ? 2 : 1);
    case 'h':
    case 'H':
      return answerWrite(command, false, modelCode_ == 8 ? 3 : 2);
    case 'a':
    case 's':
    case 'e':
    case 'g':
    case 'b':
    case 'z':
    case 'r':
    case 'q':
    case 'v':
    case 'j':
      return answerRead(command);
    default:
      // An unknown command has no normal reply to match, so the expected length is 0.
      if (commandLength(command) < 0) return errorReply(0);
      return answerDrive(command);
  }
}

std::string SimulatedDrive::answerRead(const std::string& command) {
  const bool longReply = isLongReplyModel(modelCode_);
  const std::string digits = command.substr(1);
  // -1 stands for a missing or malformed number, which the cases below refuse along with numbers
  // the model lacks.
  const int number = allDigits(digits) ? toNumber(digits) : -1;
  switch (command[0]) {
    case 'a':
      if (number < 0 || number > lastIdentityRow() || (modelCode_ == 6 && number >= 4))
        return errorReply(10);
      return identityRow(number);
    case 's':
      if (modelCode_ == 6 && command == "s11107") return identityRow(4);
      if (modelCode_ == 6 && command == "s11111") return identityRow(5);
      return errorReply(11);
    case 'e':
      if (number < 0 || !e_.count(number)) return errorReply(10);
      return eParameter(number) + dialect_.trailer;
    case 'g':
      // Answered before the stored parameters are looked at: the same numbers exist in g_ as
      // read-only entries, but their stored values are not what is sent.
      if (modelCode_ == 7 && number >= 19 && number <= 23) {
        // Model 7 reports its live values as g19 to g23.
        std::int32_t live = number == 19   ? 238
                            : number == 20 ? 312
                            : number == 21 ? 241
                            : number == 22 ? currentMa()
                                           : 0;
        // g19, g20 and g22 are decimal values; g21 and g23 are 5 digits like any parameter.
        const bool decimal = number != 21 && number != 23;
        return (decimal ? decimalValue(live, 5, true) : unsignedField(live, 5)) + dialect_.trailer;
      }
      if (number < 0 || !g_.count(number)) return errorReply(7);
      return gParameter(number) + dialect_.trailer;
    case 'b': {
      std::string value = number < 0 ? std::string() : diagnosticValue(number);
      if (value.empty()) return errorReply(10);
      return value + dialect_.trailer;
    }
    case 'z':
      return decimalValue(position(), 8, false) + dialect_.trailer;
    case 'r':
      return (longReply ? dialect_.statusLetters : "") + hexField(statusWord(), 4) +
             dialect_.trailer;
    case 'q':
      return (longReply ? dialect_.modeLetters : "") + hexField(modeFlags_, 2) + dialect_.trailer;
    case 'v':
      // The width includes the sign, so a short reply goes up to 999 and a long one up to 9999.
      return decimalValue(speedRpm(), longReply ? 5 : 4, false) + dialect_.trailer;
    case 'j':
      if (letterFailureForm()) {
        if (command != "j1") return errorReply(12);
        std::string letters;
        // The reply has ten places whatever the list holds, newest first: a fresh drive gives
        // BA--------.
        for (int i = 0; i < kMaxFailures; ++i)
          letters += i < static_cast<int>(failures_.size()) ? static_cast<char>(failures_[i]) : '-';
        return letters + dialect_.trailer;
      }
      if (number < 0 || number > kMaxFailures) return errorReply(6);
      // j00 asks for the number of entries and j01 for the newest. A place past the end of the
      // list reads 00 instead of being refused, so a fresh drive answers 02 to j00 and 00 to j03,
      // each with the dialect's letters around it.
      if (number == 0)
        return dialect_.failureLetters + hexField(static_cast<int>(failures_.size()), 2) +
               dialect_.trailer;
      return dialect_.failureLetters +
             hexField(number <= static_cast<int>(failures_.size()) ? failures_[number - 1] : 0, 2) +
             dialect_.trailer;
    default:
      return errorReply(0);
  }
}

// Diagnostic values: 8 characters, sign and 7 digits; empty when the model has no such value.
std::string SimulatedDrive::diagnosticValue(int number) const {
  enum Quantity {
    None,
    Temperature,
    ControlVolts,
    PowerVolts,
    Battery,
    Current,
    Inputs,
    Output,
    MotorTemperature,
    Overload
  };
  Quantity q = None;
  switch (modelCode_) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 8: {
      // The row number is the index into kByRow, and each model stops at its own last row: models
      // 1 and 3 at 4, models 4 and 5 at 5, model 8 at 8. A higher number stays None and is refused
      // by answerRead().
      int last = modelCode_ == 8 ? 8 : (modelCode_ >= 4 ? 5 : 4);
      static constexpr Quantity kByRow[] = {Temperature, ControlVolts,     PowerVolts,
                                            Battery,     Current,          Inputs,
                                            Output,      MotorTemperature, Overload};
      if (number >= 0 && number <= last) q = kByRow[number];
      break;
    }
    case 6:
      q = number == 16   ? Temperature
          : number == 54 ? ControlVolts
          : number == 53 ? PowerVolts
          : number == 55 ? Battery
          : number == 22 ? Current
                         : None;
      break;
    case 7:
      if (number == 24) q = Inputs;
      break;
    default:
      break;
  }
  // Readings are whole numbers in the units noted beside them: a temperature of 312 is 31.2 degC,
  // a battery of 362 is 3.62 V. Several differ between standing and moving.
  std::int64_t value = 0;
  switch (q) {
    case None:
      return {};
    case Temperature:
      value = moving_ ? 334 : 312;
      break;  // 0.1 degC
    case ControlVolts:
      value = 241;
      break;  // 0.1 V
    case PowerVolts:
      value = moving_ ? 236 : 239;
      break;  // 0.1 V
    case Battery:
      value = 362;
      break;  // 0.01 V
    case Current:
      value = currentMa();
      break;  // mA
    case Inputs:
      value = digitalInputs_;
      break;
    case Output:
      value = moving_ ? 1 : 0;
      break;
    case MotorTemperature:
      value = moving_ ? 418 : 356;
      break;  // 0.1 degC
    case Overload:
      value = moving_ ? 35 : 0;
      break;  // percent
  }
  return decimalValue(value, 8, false);
}

std::string SimulatedDrive::answerWrite(const std::string& command, bool eFamily, int digits) {
  // commandLength() has fixed the total length, so both parts are present: f0+0001000 splits into
  // "0" and "+0001000", h1300005 into "13" and "00005".
  const std::string numberText = command.substr(1, digits);
  const std::string valueText = command.substr(1 + digits);
  if (!allDigits(numberText)) return errorReply(2);
  const int number = toNumber(numberText);
  if (eFamily) {
    if ((valueText[0] != '+' && valueText[0] != '-') || !allDigits(valueText.substr(1)))
      return errorReply(2);
    std::int32_t value = toNumber(valueText.substr(1)) * (valueText[0] == '-' ? -1 : 1);
    // In speed mode e0 is a speed, so the position limits do not apply to it. They are checked
    // when e0 is written; changing e1 or e2 later leaves an existing set-point alone.
    if (number == 0 && !(modeFlags_ & 0x10) && e_.count(1) && e_.count(2)) {
      // A set-point outside the limits is refused.
      std::int32_t low = std::min(e_.at(1).value, e_.at(2).value);
      std::int32_t high = std::max(e_.at(1).value, e_.at(2).value);
      if (value < low || value > high) return errorReply(2);
    }
    return setEParameter(number, value) ? dialect_.acknowledgement : errorReply(2);
  }
  if (!allDigits(valueText)) return errorReply(2);
  auto it = g_.find(number);
  if (it == g_.end() || it->second.readOnly) return errorReply(2);
  // Digits alone are not enough: g12 goes up to 11, so h1200012 is refused by the range check.
  return setGParameter(number, toNumber(valueText)) ? dialect_.acknowledgement : errorReply(2);
}

std::string SimulatedDrive::answerDrive(const std::string& command) {
  if (command == "m") {
    if (failureActive_) return errorReply(2);
    startMove();
    return dialect_.acknowledgement;
  }
  if (command == "o" || command == "n") {
    stopMove();
    return dialect_.acknowledgement;
  }
  if (command == "P") return dialect_.acknowledgement;
  if (command == "K") {
    stopMove();  // restarts and sends nothing
    return {};
  }
  const char c = command[0];
  const char arg = command.size() > 1 ? command[1] : 0;
  if ((c == 't' || c == 'T') && (arg == '0' || arg == '1')) {
    modeFlags_ = (modeFlags_ & ~0x01) | (arg - '0');
    return dialect_.acknowledgement;
  }
  if ((c == 'x' || c == 'X') && (arg == '0' || arg == '1')) {
    // Repeating the present mode leaves a move running; a real change stops it, since e0 changes
    // meaning between the modes.
    if (((modeFlags_ >> 4) & 1) != arg - '0') stopMove();
    modeFlags_ = (modeFlags_ & ~0x10) | ((arg - '0') << 4);
    return dialect_.acknowledgement;
  }
  if (c == 'L' && arg >= '0' && arg <= '2') {
    // The choice 0 to 2 sits in bits 1 and 2, so L2 sets 0x04 and leaves the bits of t and x
    // alone.
    modeFlags_ = (modeFlags_ & ~0x06) | ((arg - '0') << 1);
    return dialect_.acknowledgement;
  }
  if (command == "S11100") {
    resetParameters();
    return dialect_.acknowledgement;
  }
  if (command == "S11101") {  // standard parameters: all but controller and display
    for (auto& [n, p] : e_) p.value = p.factory;
    // Restores the e parameters too, but leaves out the g groups that have reset commands of their
    // own, S11102 and S11003.
    for (auto& [n, p] : g_)
      if (!isControllerParameter(n) && !isDisplayParameter(modelCode_, n)) p.value = p.factory;
    return dialect_.acknowledgement;
  }
  if (command == "S11102") {
    for (auto& [n, p] : g_)
      if (isControllerParameter(n)) p.value = p.factory;
    return dialect_.acknowledgement;
  }
  if (command == "S11003") {
    for (auto& [n, p] : g_)
      if (isDisplayParameter(modelCode_, n)) p.value = p.factory;
    return dialect_.acknowledgement;
  }
  if (command == "S11103") {
    // Ends the active failure, so m works again, while the list keeps its entries; S11105 does the
    // reverse.
    failureActive_ = false;
    return dialect_.acknowledgement;
  }
  if (command == "S11104") {  // calibrate: the current place becomes the calibration value
    stopMove();
    setPosition(e_.count(3) ? e_.at(3).value : 0);
    // The target follows the new position, or the status would show the drive as away from its
    // target.
    targetMilli_ = positionMilli_;
    return dialect_.acknowledgement;
  }
  if (command == "S11105") {
    failures_.clear();
    return dialect_.acknowledgement;
  }
  // Known letters with a bad argument, such as t2 or L3, end here and change nothing.
  return errorReply(2);
}

// ---- names ----

std::string modelName(int modelCode) {
  static const char* const kNames[] = {"QM11", "QM12",   "QM13",   "QM14",
                                       "QM15", "QM16LV", "QM17TS", "QM18"};
  return modelCode >= 1 && modelCode <= 8 ? kNames[modelCode - 1] : "";
}

bool parseSimulateSpec(const std::string& spec, int& modelCode, int& baudRate) {
  // The outputs are written at the very end, so a refused text leaves them as they were.
  // "qm13@19200" gives model 3 at 19200; "3" gives model 3 at 9600.
  std::string model = spec;
  std::string baud;
  if (auto at = spec.find('@'); at != std::string::npos) {
    model = spec.substr(0, at);
    baud = spec.substr(at + 1);
    // Also refuses "3@", since empty text is not digits.
    if (!allDigits(baud)) return false;
  }
  for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int code = 0;
  if (model.size() == 1 && model[0] >= '1' && model[0] <= '8') code = model[0] - '0';
  for (int m = 1; m <= 8 && code == 0; ++m) {
    if (model == modelName(m)) code = m;
  }
  // These two are accepted without the suffix that modelName() gives them.
  if (model == "QM16") code = 6;
  if (model == "QM17") code = 7;
  if (code == 0) return false;
  int rate = 9600;
  if (!baud.empty()) {
    // Checked before the conversion, which reports no overflow; the highest rate, 115200, has six
    // digits.
    if (baud.size() > 6) return false;
    rate = toNumber(baud);
    if (rate != 9600 && rate != 19200 && rate != 38400 && rate != 57600 && rate != 115200)
      return false;
  }
  modelCode = code;
  baudRate = rate;
  return true;
}

bool parseSimulateSpec(const std::string& text, DriveChoice& result) {
  const std::size_t slash = text.find('/');
  int modelCode = 0;
  int baudRate = 0;
  // Without a slash substr() takes the whole text. "8@19200/eip" gives model 8 at 19200 with bus
  // type EIP.
  if (!parseSimulateSpec(text.substr(0, slash), modelCode, baudRate)) return false;
  std::string busType;
  if (slash != std::string::npos) {
    busType = busTypeFor(modelCode, text.substr(slash + 1));
    // An empty result covers a model without a choice of bus, an unknown name and a slash with
    // nothing after it.
    if (busType.empty()) return false;
  }
  result = {modelCode, baudRate, busType};
  return true;
}

std::string busTypeFor(int modelCode, const std::string& name) {
  if (modelCode != 8) return {};
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "EIP" || upper == "EPN" ? upper : std::string();
}

}  // namespace kinexa::sim
