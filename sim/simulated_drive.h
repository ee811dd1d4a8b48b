// A simulated positioning drive of one model, written from the drive's side of the line:
// it frames the bytes it receives by the shapes of the commands it knows, answers with
// replies of the lengths the tool expects, keeps a parameter memory, moves, and records
// every command it heard. Hosts (SimSerialDevice, PtyHost) add the wire timing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/dialect.h"

namespace kinexa::sim {

enum class Fault {
  None,                 // a healthy drive
  Silent,               // hears and logs commands, answers none
  SilentAfterCommands,  // answers the next `count` commands, then falls silent
  ErrorReplyFor,        // answers commands beginning with `command` with an error reply
                        // padded to the reply length the command has (in any dialect)
  ShortErrorReplyFor,   // answers commands beginning with `command` with the dialect's bare
                        // error text ("?ERR" by default)
  SlowReplies,          // every reply starts `count` ms late
  SplitReplies,         // every reply pauses `count` ms after its first half
  GarbageBytes,         // `count` junk bytes (3 when 0) after every reply; before it when
                        // `command` is "before"; bytes 0xFF (telnet's IAC) when "0xff"
  Disconnect,           // the device vanishes after `count` more commands (0 = now)
};

// One command as the drive framed it.
struct CommandRecord {
  std::int64_t timeMs = 0;
  int baudRate = 0;
  std::string text;
};

// A reply and how the drive sends it; the host adds turnaround and wire time.
struct ReplyPlan {
  std::string bytes;     // everything to send, junk included; empty = no answer
  int delayMs = 0;       // extra delay before the first byte
  int splitAt = 0;       // 0 = in one go; else the index where the pause falls
  int splitPauseMs = 0;  // the pause before byte `splitAt`
};

// Bus identification texts of the models, as the drive reports them.
inline constexpr const char* kBusTavon = "TAVONTZ5";

// A drive as a command line names it: the model, its baud rate and, on a QM18, the field bus
// it reports in place of its own (empty: its own).
struct DriveChoice {
  int modelCode = 0;
  int baudRate = 9600;
  std::string busType;
};

class SimulatedDrive {
 public:
  explicit SimulatedDrive(int modelCode, int baudRate = 9600);
  explicit SimulatedDrive(const DriveChoice& choice);

  int modelCode() const { return modelCode_; }
  void setBaudRate(int baudRate) { baudRate_ = baudRate; }
  int baudRate() const { return baudRate_; }

  // Feeds one received byte at `timeUs`; returns the reply bytes when it completes a
  // command (empty otherwise, and for commands without a reply).
  std::string receive(std::uint8_t byte, std::int64_t timeUs);
  // The same with the timing the faults ask for; hosts use this one.
  ReplyPlan receivePlanned(std::uint8_t byte, std::int64_t timeUs);
  // Lets the motion run up to `timeUs` (commands do this on their own).
  void advanceTo(std::int64_t timeUs);

  void setFault(Fault fault, int count = 0, std::string command = {});
  // How the drive words its replies where the command set leaves it the choice.
  void setDialect(Dialect dialect) { dialect_ = std::move(dialect); }
  const Dialect& dialect() const { return dialect_; }
  // Answers `command` with exactly `reply` instead of its own answer (malformed replies);
  // an empty reply removes the override.
  void setReplyOverride(const std::string& command, std::string reply);
  Fault fault() const { return fault_; }
  // True once a Disconnect fault has taken effect: the device is gone.
  bool disconnected() const { return disconnected_; }

  const std::vector<CommandRecord>& commandLog() const { return log_; }
  std::vector<std::string> commandTexts() const;
  void clearLog() { log_.clear(); }

  // Identification rows as sent (10 characters; rows 4 and 5 of model 6 are the 11-byte
  // "s11107"/"s11111" replies). Rows the model does not have are empty.
  std::string identityRow(int row) const;
  void setIdentityRow(int row, std::string text);
  // The bus type text: row 2 on models 2, 6, 7, row 3 on the others.
  void setBusType(std::string text);
  std::string busType() const;
  int lastIdentityRow() const;

  // Parameter memory: the value texts the drive sends ("+0001234", "00400"); empty when
  // the model has no such parameter.
  std::string eParameter(int number) const;
  std::string gParameter(int number) const;
  bool setEParameter(int number, std::int32_t value);
  bool setGParameter(int number, std::int32_t value);
  bool hasEParameter(int number) const { return e_.count(number) != 0; }
  bool hasGParameter(int number) const { return g_.count(number) != 0; }
  // Restores the factory values of every parameter.
  void resetParameters();

  // Live state.
  std::int32_t position() const { return static_cast<std::int32_t>(positionMilli_ / 1000); }
  void setPosition(std::int32_t position);
  bool moving() const { return moving_; }
  int statusWord() const;
  // Bits ORed into the status word the drive reports (0x0800 "not ready", 0x0100 ...).
  void setExtraStatusBits(int bits) { extraStatusBits_ = bits & 0xFFFF; }
  int modeFlags() const { return modeFlags_; }
  void setModeFlags(int flags) { modeFlags_ = flags & 0xFF; }
  int speedRpm() const;
  int currentMa() const;
  // Digital inputs as reported by the diagnosis value (bit k = input k+1).
  void setDigitalInputs(int bits) { digitalInputs_ = bits; }

  // Failure memory, newest first: codes (code form) or letters 'A'..'F' (letter form).
  bool letterFailureForm() const;
  void raiseFailure(int code);
  bool failureActive() const { return failureActive_; }
  const std::vector<int>& failureMemory() const { return failures_; }
  void clearFailureMemory() { failures_.clear(); }

 private:
  struct Param {
    std::int32_t value = 0;
    std::int32_t factory = 0;
    std::int32_t max = 99999;
    bool readOnly = false;
  };

  int commandLength(const std::string& prefix) const;
  std::string execute(const std::string& command);
  std::string answerRead(const std::string& command);
  std::string answerWrite(const std::string& command, bool eFamily, int digits);
  std::string answerDrive(const std::string& command);
  std::string diagnosticValue(int number) const;
  std::string errorReply(std::size_t expectedLength) const;
  std::string filledErrorReply(std::size_t expectedLength) const;
  std::string hexField(int value, int width) const;
  std::string decimalValue(std::int64_t value, int width, bool liveG) const;
  bool faultApplies(const std::string& command) const;
  bool refusedByFault(const std::string& command) const;
  ReplyPlan applyFaults(const std::string& command, std::string reply);
  void startMove();
  void stopMove();

  int modelCode_;
  int baudRate_;
  std::int64_t nowUs_ = 0;
  std::string pending_;

  Dialect dialect_;
  Fault fault_ = Fault::None;
  int faultCount_ = 0;
  std::string faultCommand_;
  int commandsSinceFault_ = 0;
  bool disconnected_ = false;

  std::vector<CommandRecord> log_;
  std::vector<std::string> identity_;
  std::map<int, Param> e_;
  std::map<int, Param> g_;

  std::int64_t positionMilli_ = 0;  // position in 1/1000 units, so slow moves accumulate
  std::int64_t targetMilli_ = 0;
  bool moving_ = false;
  bool speedRunning_ = false;  // turning in speed mode
  int speedMoveRpm_ = 0;
  int modeFlags_ = 0;
  int digitalInputs_ = 0;
  int extraStatusBits_ = 0;
  std::map<std::string, std::string> replyOverrides_;
  bool failureActive_ = false;
  std::vector<int> failures_;
};

// "QM18@57600", "QM11", "QM16LV@19200", "QM16", "3@38400": model code 1..8 and a baud rate
// of 9600, 19200, 38400, 57600 or 115200 (9600 when none is given).
bool parseSimulateSpec(const std::string& spec, int& modelCode, int& baudRate);
// The same with a bus after a slash, for a QM18 only: "QM18@57600/EIP", "QM18/epn".
bool parseSimulateSpec(const std::string& text, DriveChoice& result);

// The bus type a simulated drive of `modelCode` reports for a name given on the command line:
// "EIP" (EtherNet/IP) or "EPN" (PROFINET), in either case, on a QM18, whose window rows
// depend on them; empty for any other name or model.
std::string busTypeFor(int modelCode, const std::string& name);

// Model name of a code ("QM16LV"), empty for an unknown code.
std::string modelName(int modelCode);

}  // namespace kinexa::sim
