// The plain records the main window owns for the whole run. Every module keeps its values
// here and reads the others' from here; converting them for display is the views' job.
// Drive values are kept exactly as the drive sent them and converted only where used.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "state/link_phase.h"

namespace kinexa {

// ---- the operator's choices between runs ----

constexpr int kSettingsSize = 150;

// The raw image of the settings file (32-bit little-endian integers). Bytes the tool does
// not interpret are kept as read and written back unchanged.
struct AppSettings {
  std::int32_t windowLeft = 0;
  std::int32_t windowTop = 0;
  std::int32_t comPortIndex = 0;   // 0 = "COM 1"
  std::int32_t languageIndex = 0;  // 0 German, 1 English
  std::array<std::uint8_t, 42> reserved{};
  std::array<std::uint8_t, 2> unused58{};
  std::array<std::int32_t, 5> cyclePositions{};
  std::array<std::int32_t, 5> cycleDelayIndices{};
  std::int32_t diagramCompressed = 0;
  std::array<std::uint8_t, 46> unused104{};
};

// ---- the serial line ----

// "COM 1" to "COM 99": the port list offers COM 1 to COM 9 always, a port above them once the
// ports file maps it (a USB adapter is often COM10 or above on Windows).
constexpr int kComPortCount = 99;
constexpr int kAlwaysOfferedComPorts = 9;
constexpr std::int64_t kClosePauseMs = 250;  // every close of an open port waits this long

struct SerialPort {
  SerialDevice* device = nullptr;
  Clock* clock = nullptr;
  int portOpen = 0;
  LineSettings lineSettings;
  // The device path behind each "COM N" name; an empty entry cannot be opened.
  std::array<std::string, kComPortCount> comDevices;
  // What is known of each device (stable name, adapter), gathered once at start; may be empty.
  std::array<std::string, kComPortCount> comDescriptions;
  // Serial devices the system has that no "COM N" leads to (a USB adapter on COM10 or above
  // with no line in the ports file), found once at start, so that the port list's tooltip
  // names them and says how to offer them.
  std::vector<std::string> unofferedDevices;
  // The model name of the simulated drive behind COM 1 ("QM11"); empty when there is none.
  std::string simulatedDrive;
  // The last failed open, so a front end can tell the operator why once.
  std::string lastOpenPath;
  Status lastOpen;  // Ok, or why the last open failed (its text for the operator)
};

// ---- the command exchange ----

constexpr int kReplyBufferSize = 500;
constexpr int kCommandBufferSize = 12;  // up to 11 characters and a zero

struct Exchange {
  int exchangeOpen = 0;   // 1 from the send until the calling phase ends the exchange
  int ticksWaited = 0;    // timer ticks since the last send
  int awaitedLength = 0;  // the reply length the open exchange waits for
  std::array<char, kReplyBufferSize> replyBuffer{};
  std::array<char, kCommandBufferSize> commandBuffer{};
};

// ---- the link state machine ----

constexpr int kSearchIntervalMs = 100;  // Timer1 while searching and polling
constexpr int kFastIntervalMs = 20;     // Timer1 during identification and read-outs
constexpr int kIdentityRows = 9;
constexpr int kIdentityRowSize = 11;  // 10 reply bytes and a zero
using IdentityRows = std::array<std::array<char, kIdentityRowSize>, kIdentityRows>;

// A request that waits for the link, with the set command it sends (set-point and parameter
// writes; empty for drive commands).
struct WaitingRequest {
  LinkPhase request = kNoRequest;
  std::array<char, kCommandBufferSize> command{};
};

constexpr int kWaitingRequestLimit = 8;  // requests behind the one in pendingRequest

// What became of a request, for status panel 1: noted by the request queue and the phases,
// shown (and emptied) by the link's view at once or after the tick.
enum class RequestNoteKind {
  None,
  Waits,                // `request` waits for its turn
  Dropped,              // `request` dropped: `other` (a stop) goes first
  DroppedAfterRefusal,  // `request` dropped: `other` was refused by the drive
  QueueFull,            // `request` refused: too many wait
  Refused,              // the drive refused `request` (`command`) with `reply`
  NotHeld,              // the drive answered `command`, but its re-read holds `reply`
};

struct RequestNote {
  RequestNoteKind kind = RequestNoteKind::None;
  LinkPhase request = kNoRequest;
  LinkPhase other = kNoRequest;
  std::string command;
  std::string reply;
};

struct LinkState {
  LinkPhase linkPhase = LinkPhase::StartSearch;
  // A rate of the search the search starts at instead of 9600 baud (the command line's
  // remembered or given rate); 0, or a rate the search does not know: from 9600 baud.
  int firstSearchRate = 0;
  // The command line's drive commands: the identification goes straight to the poll and the
  // parameters stay unread, since a stop or a target needs the drive's state, not its set-up.
  // Off for the window, which always reads the drive out.
  bool skipReadOut = false;
  // The parameter write the drive answered (its set command): the re-read after it tells
  // whether the drive holds the value, since the answer's two bytes say nothing.
  std::string answeredWrite;
  LinkPhase pendingRequest = kNoRequest;  // the phase that serves the operator's request
  // The set command of pendingRequest; it goes into commandBuffer when the link takes it.
  std::array<char, kCommandBufferSize> pendingCommand{};
  // The set command the link took over last and sends or awaits the answer to: a handler
  // building the next one in commandBuffer meanwhile does not change it.
  std::array<char, kCommandBufferSize> takenCommand{};
  // Requests left while another waits, in the order they were left. pendingRequest is empty
  // only when none waits here either.
  std::array<WaitingRequest, kWaitingRequestLimit> waitingRequests{};
  int waitingCount = 0;
  // Set while the poll shows the drive's mode: the requests the radio groups leave then send
  // the drive's state back to it and replace each other, the last one counting.
  bool showingDriveMode = false;
  // Set by a caller that only reads the drive (the command line's read-only commands): the
  // radio groups show the drive's mode without leaving a request, so the drive hears nothing
  // but reads.
  bool readOnly = false;
  RequestNote unshownNote;  // the newest note not shown yet
  // What status panel 1 shows in place of the identity line: the request a waiting note
  // names, or a message kept until noteUntilUs (clock time); then the identity line is back.
  LinkPhase notedRequest = kNoRequest;
  std::int64_t noteUntilUs = 0;
  int modelCode = 0;  // 1 to 8 once identified, 0 before
  int identityRow = 0;
  IdentityRows identityBuffer{};
  std::string statusText;        // what the link tells the operator in the status line
  int terminalMode = 0;          // 0 off, 1 on, above 1 ticks before the terminal takes over
  bool terminalHadLine = false;  // the terminal was active at the last tick
  int delayTicks = 0;            // remaining delay of the cycle program
  int diagRow = 0;               // diagnosis read counter
  // What the drive sent since the terminal was started, as Memo92 shows it: never more
  // than kTerminalTextLimit characters (the oldest text gives way to the newest).
  std::string terminalText;
};

constexpr int kTerminalTextLimit = 4999;  // a 5000-byte text buffer and its zero
constexpr int kTerminalChunkSize = 102;   // bytes taken from the port at a time

// ---- the drive's parameters ----

constexpr int kERows = 20;
constexpr int kERowSize = 10;  // reply of an "e" read: sign, 7 digits, 2 bytes of the drive's
constexpr int kGRows = 200;
constexpr int kGRowSize = 7;  // reply of a "g" read: 5 digits, 2 bytes of the drive's
constexpr int kEValueSize = 8;
constexpr int kGValueSize = 5;

enum class Family { E, G };

struct ParameterStore {
  std::array<std::array<char, kERowSize>, kERows> eRows{};
  std::array<std::array<char, kGRowSize>, kGRows> gRows{};
  int eIndex = 0;  // number the running read-out asks for next
  int gIndex = 0;
  int positionDecimals = 0;  // decimals of the live position, from g-row 32
  // The target the drive reported after a "Set" or a cycle target: shown in Memo2, never kept
  // in e-row 0, which holds the last full read-out's target (what a saved file holds). A
  // read of e-row 0 by a read-out takes it away again.
  std::array<char, kEValueSize> targetReadBack{};
  bool hasTargetReadBack = false;
};

// ---- the cyclic poll ----

// The live values of the poll; bits of LiveValues::refusedReads.
enum RefusedRead : unsigned {
  kRefusedPosition = 1u << 0,
  kRefusedStatus = 1u << 1,
  kRefusedMode = 1u << 2,
  kRefusedSpeed = 1u << 3,
  kRefusedCurrent = 1u << 4,
  kRefusedVoltage = 1u << 5,
};

struct LiveValues {
  int driveMoving = 0;
  int statusWord = 0;  // last status word read, bits 0 to 15
  int speedMode = 0;   // 1 while the drive reports speed mode, 0 in positioning mode
  int inPosition = 0;  // status bit 3
  int pollStep = 0;    // rotation of the slow reads of rotating models: 1, 2, 3, 4, 0, ...
  std::int32_t livePosition = 0;   // drive position units
  std::int32_t liveSpeed = 0;      // rpm
  std::int32_t liveCurrent = 0;    // mA
  std::int32_t liveVoltage = 0;    // power stage, 0.1 V
  std::array<char, 3> modeText{};  // the two hex digits of the mode shown last
  // The two hex digits of the last mode-flags read, waiting for the next read to give them
  // again before the mode is shown; empty when that read did not count (a malformed reply, a
  // line error before it in its tick) or the drive heard more than reads since.
  std::array<char, 3> previousModeRead{};
  int controlsLocked = 0;  // parameter controls locked while the drive moves or a cycle runs
  int diagLiveStep = 0;    // extra diagnostic value read next while moving: 0, 1, 2
  int jogMinusHeld = 0;    // "Tipp e" held down
  int jogPlusHeld = 0;     // "Tipp i" held down
  // The values whose last read failed: an error reply, or bytes that are not the drive's reply
  // (junk, a reply shifted by junk). Such a value keeps its last reading, shown grey (CLI:
  // "?"), and nothing is derived from the bytes until the value is read again.
  unsigned refusedReads = 0;
};

// ---- the cycle program ----

// Why the program stopped itself; None while it runs or when something else ended it.
enum class CycleStop {
  None,
  PositionOutOfRange,  // the stored position does not fit the target field
  TargetNotTaken,      // the drive refused the target or did not answer it
  TargetNotHeld,       // the read-back is no target or not the one sent
  StartNotTaken,       // the drive refused the start or did not answer it
  NotReached,          // no "in position" within settleLimitMs
};

struct CycleProgram {
  int cycleRunning = 0;
  int cycleStep = 0;
  int cycleCount = 0;
  int settleCalls = 0;  // steps since the last target was sent
  // The longest wait for "in position" after a start, in ms; 0 waits for as long as it takes.
  std::int64_t settleLimitMs = 0;
  std::int64_t startSentMs = 0;  // when the last start went out
  CycleStop stopReason = CycleStop::None;
  int stopPosition = 0;    // the position (1 to 5) the reason is about
  std::string stopTarget;  // the target text sent
  std::string stopReply;   // what the drive answered; empty for no answer
  // What the progress field shows: the seconds of delay left, or (-1) the position the
  // drive goes to.
  int positionShown = 0;
  int delaySecondsShown = -1;
};

// ---- what the operator entered in the window ----

constexpr int kCycleRows = 5;

// The values the operator's controls stand for. The window's handlers store the operator's
// input here (typing, choosing, clicking through the window model) and the logic reads it
// from here; the controls only show it. Positions and delays of the cycle rows are kept in
// AppSettings, which saves them.
// The pages of the main window, in the order of their tabs.
enum class MainPage { Positioning, MotorParameters, Diagrams, Diagnosis, Cycle, Settings };

struct OperatorInput {
  // The target field (Memo52) as typed: the set-point that "Set" sends.
  std::string setPointText = "0";
  // Each parameter's entry field as typed, by family and parameter number (the number of
  // the field's design row; the model's own number may differ).
  std::array<std::string, kERows> eEntries{};
  std::array<std::string, kGRows> gEntries{};
  // The entry field of each cycle row as typed; its "Set" makes it the row's position.
  std::array<std::string, kCycleRows> cycleEntries{};
  // The mode groups of the first page, -1 while none is chosen.
  int direction = -1;            // 0 positive, 1 negative
  int driveMode = -1;            // 0 positioning, 1 speed
  int positioningType = -1;      // 0 direct, 1 loop positive, 2 loop negative
  bool cycleSwitchedOn = false;  // "Ein / Aus" of the cycle program
  // The main page on show. Hiding tabs (the terminal) keeps it; only a page chosen, or the
  // first page shown at start, changes it.
  MainPage page = MainPage::Positioning;
};

// ---- the trend recorder ----

constexpr int kRecorderArraySize = 9500;
constexpr int kRecorderLastEntry = 8999;  // entries 0 to 8,999 are used
constexpr int kRecorderMaxSamples = 8999;

// Four preallocated sample arrays, so that recording a sample never allocates.
struct TrendRecorder {
  std::array<std::int32_t, kRecorderArraySize> position{};  // drive position units
  std::array<std::int32_t, kRecorderArraySize> speed{};     // rpm
  std::array<std::int32_t, kRecorderArraySize> current{};   // mA
  std::array<std::int32_t, kRecorderArraySize> voltage{};   // 0.1 V
  std::int32_t recorderSampleCount = 0;
  int speedRange = 0;         // row of the speed scale, 0 to 6
  int positionRange = 0;      // row of the position scale, 0 to 10
  int currentRange = 0;       // row of the current labels, 0 to 3
  float currentScale = 0.2f;  // pixels per mA
};

// ---- diagnosis ----

constexpr int kDiagnosticRows = 9;
constexpr int kDiagnosticRowSize = 10;  // reply of a "b" read
constexpr int kFailureCodeRows = 11;    // replies to "j00" to "j10"
constexpr int kFailureCodeRowSize = 6;
constexpr int kFailureLetterCount = 10;  // first 10 characters of the reply to "j1"

// Where the value a field of the diagnosis page shows last came from.
enum class DiagnosticSource : std::uint8_t {
  None,         // nothing shown yet
  Row,          // a diagnostic row, or a reading of a moving drive: shownReadings
  Model7,       // one of model 7's reads, which keep no rows: shownReadings
  LiveCurrent,  // the poll's motor current (LiveValues::liveCurrent)
  LiveVoltage,  // the poll's power-stage voltage (LiveValues::liveVoltage)
};

struct Diagnostics {
  std::array<std::array<char, kDiagnosticRowSize>, kDiagnosticRows> diagnosticRows{};
  // What each field of the diagnosis page shows, by the row of diagnosticRows it belongs to:
  // the source, and the value in the drive's unit where the source is a reading.
  std::array<DiagnosticSource, kDiagnosticRows> shownSources{};
  std::array<double, kDiagnosticRows> shownReadings{};
  std::array<std::array<char, kFailureCodeRowSize>, kFailureCodeRows> failureCodeRows{};
  std::array<char, kFailureLetterCount> failureLetters{};
  int failRow = 0;  // next failure-memory row to read, 0 when idle
  // The drive whose failure memory the rows hold, as it was when the memory was read: an
  // export after a lost link (when the link has forgotten the model) still names that drive
  // and takes its texts. Model 0 until a memory has been read.
  int memoryModelCode = 0;
  IdentityRows memoryIdentity{};
};

// ---- the parameter file load ----

// One command a load sends: its text and the data bytes behind it (empty for the mode
// commands).
struct FileCommand {
  std::string text;  // "F3", "H009", "T1"
  std::string data;  // the row's value bytes as stored, zero bytes included
  Family family = Family::E;
  int number = -1;  // the parameter written; -1 for a mode command
};

enum class WriteAnswer { Acknowledged, Refused, NoAnswer };

struct WriteOutcome {
  FileCommand command;
  WriteAnswer answer = WriteAnswer::NoAnswer;
  std::string reply;  // the bytes the drive answered with (an error reply begins with "?")
};

// A parameter the drive did not take: a write refused or unanswered, or a read-back value
// that differs from the file's.
struct ReadBackDifference {
  Family family = Family::E;
  int number = 0;
  std::string fileValue;   // the value text of the file
  std::string driveValue;  // the drive's answer; empty when none came or it was no value
};

// A load the link runs in its phases LoadWrite and LoadReadBack: the operator's confirmed
// click prepares it, each tick sends one write (then reads one value back).
struct ParameterLoad {
  std::vector<FileCommand> commands;   // every write of the load, in order
  std::vector<WriteOutcome> outcomes;  // the writes sent so far, in order
  // The read-back question is asked once the writes have ended (the window's load).
  bool offerReadBack = false;
  std::size_t readBackNext = 0;  // the next outcome the read-back looks at
  bool readBackDone = false;     // every value was read back; its result is shown
  std::vector<ReadBackDifference> differences;
  // The phase the load interrupted and Timer1's interval then: both come back after it.
  LinkPhase resumePhase = LinkPhase::Poll;
  int resumeIntervalMs = kSearchIntervalMs;
};

}  // namespace kinexa
