// The simulated drive as the tool meets it: reply lengths, identification, parameter
// memory, motion and failure memory, and the parser of the --simulate argument.
#include "sim/simulated_drive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinexa::sim {
namespace {

// Feeds a command byte by byte and returns everything the drive answered.
std::string send(SimulatedDrive& drive, const std::string& command, std::int64_t timeUs = 0) {
  std::string reply;
  // The drive answers at the byte that completes a command and returns nothing for the bytes
  // before it. All bytes of one call carry the same time, so a test of pauses calls this once for
  // each part.
  for (char c : command) reply += drive.receive(static_cast<std::uint8_t>(c), timeUs);
  return reply;
}

// One command for one model. The length is the exact reply size in the table of accepted commands,
// but only a lower bound in the table of refused ones.
struct ReplyCase {
  int model;
  std::string command;
  std::size_t length;
};

TEST(SimulatedDrive, AnswersEveryReadWithItsReplyLength) {
  // The width of a number depends on the model. Model 1 reads "h0000400" as parameter 00 with
  // value 00400, while model 8 needs three digits for the parameter, "h00000400". A length of 0
  // marks a command that gets no reply.
  std::vector<ReplyCase> cases = {
      {1, "a6", 10},         {2, "a3", 10},         {6, "a3", 10},       {6, "s11107", 11},
      {6, "s11111", 11},     {7, "a5", 10},         {8, "a8", 10},       {1, "e5", 10},
      {2, "e4", 10},         {6, "e4", 10},         {8, "e05", 10},      {8, "e16", 10},
      {1, "g44", 7},         {2, "g12", 7},         {4, "g54", 7},       {6, "g26", 7},
      {7, "g23", 7},         {8, "g000", 7},        {8, "g160", 7},      {1, "b04", 10},
      {4, "b05", 10},        {6, "b16", 10},        {6, "b53", 10},      {6, "b22", 10},
      {7, "b24", 10},        {7, "g19", 7},         {7, "g20", 7},       {7, "g22", 7},
      {8, "b008", 10},       {1, "j00", 6},         {1, "j10", 6},       {8, "j10", 6},
      {6, "j05", 6},         {2, "j1", 12},         {7, "j1", 12},       {1, "f1+0000100", 2},
      {8, "f01+0000100", 2}, {8, "f10+0000100", 2}, {1, "h0000400", 2},  {8, "h00000400", 2},
      {2, "h1200004", 2},    {1, "F4+0000050", 2},  {8, "H16000001", 2}, {1, "K", 0},
      {1, ".", 0},           {7, ",", 0},
  };
  // These models send the longer forms of the r, q and v replies; models 2, 6 and 7 below send
  // shorter ones. Tests that cut fields out of a reply must therefore use offsets that suit the
  // model.
  for (int model : {1, 3, 4, 5, 8}) {
    for (auto [command, length] : {std::pair{"z", 10}, {"r", 8}, {"q", 6}, {"v", 7}})
      cases.push_back({model, command, static_cast<std::size_t>(length)});
  }
  for (int model : {2, 6, 7}) {
    for (auto [command, length] : {std::pair{"z", 10}, {"r", 6}, {"q", 4}, {"v", 6}})
      cases.push_back({model, command, static_cast<std::size_t>(length)});
  }
  for (const ReplyCase& c : cases) {
    // A new drive for each case keeps a write or a jog step from influencing the cases after it.
    SimulatedDrive drive(c.model);
    std::string reply = send(drive, c.command);
    EXPECT_EQ(reply.size(), c.length) << "model " << c.model << " " << c.command;
    if (!reply.empty()) {
      EXPECT_NE(reply[0], '?') << "model " << c.model << " " << c.command;
    }
    // Exactly one logged command with the full text shows that the drive neither answered too
    // early nor split the command in two.
    EXPECT_EQ(drive.commandTexts(), std::vector<std::string>{c.command});
  }
}

TEST(SimulatedDrive, AcknowledgesEveryDriveCommandWithTwoBytes) {
  const char* const commands[] = {
      "m",  "o",  "n",  "P",  "t0",     "t1",     "x0",     "x1",     "L0",     "L1",     "L2",
      "T0", "T1", "X0", "X1", "S11100", "S11101", "S11102", "S11103", "S11104", "S11105", "S11003"};
  for (int model = 1; model <= 8; ++model) {
    for (const char* command : commands) {
      // Each command meets a drive in its starting state, so a mode set by one, such as "t1",
      // cannot decide how the next is answered.
      SimulatedDrive drive(model);
      std::string reply = send(drive, command);
      ASSERT_EQ(reply.size(), 2u) << "model " << model << " " << command;
      EXPECT_NE(reply[0], '?') << "model " << model << " " << command;
    }
  }
}

TEST(SimulatedDrive, RefusesWhatItDoesNotHaveWithAnErrorReply) {
  // Each row breaks one rule. For example, "h1500002" asks for value 2 in parameter 15, whose list
  // ends at 1, and "h3400001" writes to parameter 34, which can only be read.
  const ReplyCase cases[] = {
      {2, "a4", 10},      // model 2 has rows 0 to 3
      {6, "a4", 10},      // model 6 sends rows 4 and 5 only to "s11107"/"s11111"
      {1, "s11107", 11},  // only model 6 knows it
      {2, "e5", 10},        {1, "g12", 7},      {4, "g14", 7},
      {2, "b00", 10},       {1, "h3400001", 2},  // encoder resolution is read-only
      {1, "h1500002", 2},                        // list parameter beyond its list
      {1, "f0+2000000", 2},                      // set-point beyond the limits
      {1, "S11106", 2},     {1, "Y", 4},        {8, "j1x", 6},
  };
  for (const ReplyCase& c : cases) {
    SimulatedDrive drive(c.model);
    std::string reply = send(drive, c.command);
    ASSERT_FALSE(reply.empty()) << "model " << c.model << " " << c.command;
    EXPECT_EQ(reply[0], '?') << "model " << c.model << " " << c.command;
    // Not an equality, because "?ERR" has four characters and is already longer than the two of an
    // acknowledgement.
    EXPECT_GE(reply.size(), c.length) << "model " << c.model << " " << c.command;
  }
}

TEST(SimulatedDrive, IdentificationRowsNameTheModel) {
  const struct {
    int model;
    const char* text;
    int lastRow;
  } models[] = {{1, "QM11", 6}, {2, "QM12", 3},   {3, "QM13", 6},   {4, "QM14", 6},
                {5, "QM15", 6}, {6, "QM16LV", 5}, {7, "QM17TS", 5}, {8, "QM18", 8}};
  for (const auto& m : models) {
    SimulatedDrive drive(m.model);
    EXPECT_EQ(drive.lastIdentityRow(), m.lastRow);
    std::string row0 = send(drive, "a0");
    // Searching backwards from position 0 can match only at the start, so this checks that the row
    // begins with the name; more text may follow it.
    EXPECT_EQ(row0.rfind(m.text, 0), 0u) << row0;
    // Model 6 stops at row 3, since "a4" and "a5" are not how its last rows are read. For the
    // others the limit is lastRow itself, as in min(8, 8) = 8 for model 8.
    for (int row = 1; row <= std::min(m.lastRow, m.model == 6 ? 3 : 8); ++row) {
      std::string reply = send(drive, std::string("a").append(std::to_string(row)));
      EXPECT_EQ(reply.size(), 10u);
      EXPECT_NE(reply.find_first_not_of(' '), std::string::npos) << "row " << row << " blank";
    }
  }
}

TEST(SimulatedDrive, BusTypeRowAndOverridesAreWhatTheDriveSends) {
  SimulatedDrive m6(6);
  EXPECT_EQ(send(m6, "a2"), "TAVONTZ5  ");
  // The reply to "s11107" is 11 bytes long, one more than an ordinary row, so only the first ten
  // characters are compared.
  EXPECT_EQ(send(m6, "s11107").substr(0, 10), m6.identityRow(4).substr(0, 10));
  m6.setBusType("CANopen");
  EXPECT_EQ(send(m6, "a2"), "CANopen   ");
  EXPECT_EQ(send(m6, "j1").size(), 12u);  // without TAVON the memory is in letter form

  SimulatedDrive m8(8);
  // Model 8 carries its bus type in row 3, where model 6 has it in row 2. Texts shorter than a row
  // are filled with blanks to ten characters.
  m8.setBusType("EtherCAT");
  EXPECT_EQ(send(m8, "a3"), "EtherCAT  ");
  m8.setIdentityRow(0, "QM19");
  EXPECT_EQ(send(m8, "a0"), "QM19      ");
}

TEST(SimulatedDrive, WritesChangeWhatReadsReturn) {
  // Upper and lower case letters both write. On model 8 "h03100003" is parameter 031 with value
  // 00003, read back through "g031".
  const struct {
    int model;
    const char* write;
    const char* read;
    const char* value;
  } cases[] = {
      {1, "f3+0001234", "e3", "+0001234"}, {8, "f10-0000042", "e10", "-0000042"},
      {1, "F5-0000007", "e5", "-0000007"}, {1, "h0900025", "g09", "00025"},
      {8, "h03100003", "g031", "00003"},   {6, "h2600077", "g26", "00077"},
      {4, "H5400005", "g54", "00005"},
  };
  for (const auto& c : cases) {
    SimulatedDrive drive(c.model);
    ASSERT_EQ(send(drive, c.write), "OK") << c.write;
    // The reply is cut to the length of the expected value, which drops the line end: eight
    // characters for an e value, five for a g value.
    EXPECT_EQ(send(drive, c.read).substr(0, 8).substr(0, std::string(c.value).size()), c.value)
        << c.write;
  }
  SimulatedDrive drive(1);
  // The refused write must leave parameter 34 as it was, whatever its factory value is.
  std::string before = drive.gParameter(34);
  send(drive, "h3400001");
  EXPECT_EQ(drive.gParameter(34), before);
  // First moves parameter 00 away from 00400, or the reset that follows would prove nothing.
  send(drive, "h0000001");
  send(drive, "S11102");  // controller parameters back to their factory values
  EXPECT_EQ(drive.gParameter(0), "00400");
}

TEST(SimulatedDrive, FactoryListParametersLieInsideTheirLists) {
  // Each entry gives a parameter number and the highest value its list allows. The same numbers
  // are tried on every model.
  const struct {
    int number;
    int max;
  } lists[] = {{12, 11}, {15, 1}, {16, 2},  {25, 2},  {28, 1},  {30, 1},
               {31, 3},  {32, 4}, {33, 2},  {39, 1},  {40, 1},  {42, 1},
               {46, 5},  {48, 1}, {49, 15}, {54, 15}, {61, 63}, {160, 8}};
  for (int model = 1; model <= 8; ++model) {
    SimulatedDrive drive(model);
    for (const auto& list : lists) {
      std::string text = drive.gParameter(list.number);
      // An empty text means that this model does not have the parameter, and std::stoi would throw
      // on it.
      if (text.empty()) continue;
      EXPECT_LE(std::stoi(text), list.max) << "model " << model << " g" << list.number;
    }
  }
}

TEST(SimulatedDrive, MovesTowardTheTargetAndReportsStatus) {
  SimulatedDrive drive(1);                           // v-Pos 300 rpm: 3000 units a second
  EXPECT_EQ(send(drive, "r").substr(2, 4), "0008");  // at rest in position
  send(drive, "f0+0001500", 0);
  send(drive, "m", 0);
  // After 0.1 s at 3000 units a second the drive has covered 300 of the 1500 units.
  drive.advanceTo(100000);
  EXPECT_EQ(send(drive, "z", 100000).substr(0, 8), "+0000300");
  EXPECT_EQ(send(drive, "r", 100000).substr(2, 4), "0010");
  EXPECT_EQ(send(drive, "v", 100000).substr(0, 5), "+0300");
  EXPECT_EQ(send(drive, "b04", 100000).substr(0, 8), "+0000850");
  // The move needs 0.5 s, so by 1 s it has ended, and the position must stop at the target without
  // running past it.
  drive.advanceTo(1000000);
  EXPECT_EQ(send(drive, "z", 1000000).substr(0, 8), "+0001500");
  EXPECT_EQ(send(drive, "r", 1000000).substr(2, 4), "0008");

  // The way back starts at 1500 at time 1.0 s. Stopped at 1.2 s, the drive has gone 0.2 * 3000 =
  // 600 units, which leaves 900. The command's own time brings the motion up to date before it
  // stops, with no advanceTo between.
  send(drive, "f0-0001500", 1000000);
  send(drive, "m", 1000000);
  send(drive, "o", 1200000);  // stopped after 0.2 s
  drive.advanceTo(3000000);
  EXPECT_EQ(drive.position(), 900);
  // Neither moving nor in position: the stop came before the target was reached.
  EXPECT_EQ(send(drive, "r", 3000000).substr(2, 4), "0000");

  send(drive, ",", 3000000);  // jog steps of e4 = 100
  send(drive, ",", 3000000);
  send(drive, ".", 3000000);
  // A comma steps up and a full stop steps down: 900 + 100 + 100 - 100 = 1000.
  EXPECT_EQ(drive.position(), 1000);
}

TEST(SimulatedDrive, ModeFlagsAndSpeedMode) {
  SimulatedDrive drive(6);  // short replies: flags at characters 0 and 1
  send(drive, "t1");
  send(drive, "L1");
  // "t1" and "L1" together make up the 3 in the second character; "x1" then adds the 1 in the
  // first and leaves the others standing.
  EXPECT_EQ(send(drive, "q").substr(0, 2), "03");
  send(drive, "x1");
  EXPECT_EQ(send(drive, "q").substr(0, 2), "13");
  send(drive, "f0-0000250");  // in speed mode the set-point is a speed
  send(drive, "m");
  EXPECT_EQ(send(drive, "v").substr(0, 4), "-250");
  EXPECT_EQ(send(drive, "r").substr(0, 4), "0018");
  drive.advanceTo(1000000);
  // The scale is the same as in positioning: 300 rpm gave 3000 units a second, so -250 gives -2500
  // after one second. There is no target at which this motion ends.
  EXPECT_EQ(drive.position(), -2500);
  send(drive, "n", 1000000);
  EXPECT_EQ(send(drive, "v", 1000000).substr(0, 4), "+000");
}

TEST(SimulatedDrive, FailureMemoryInCodeAndLetterForm) {
  SimulatedDrive codes(1);
  // Starts from an empty memory, so that the raised failure is the only entry and "j02" reads 00.
  codes.clearFailureMemory();
  codes.raiseFailure(0x0C);
  EXPECT_EQ(send(codes, "j01").substr(2, 2), "0C");
  EXPECT_EQ(send(codes, "j02").substr(2, 2), "00");
  EXPECT_EQ(send(codes, "r").substr(2, 4), "0108");  // failure bit 8
  EXPECT_EQ(send(codes, "m")[0], '?');               // no start while a failure stands
  // "S11103" takes the failure out of the status, where 0108 becomes 0008 again. "S11105" is the
  // command that empties the memory.
  send(codes, "S11103");
  EXPECT_EQ(send(codes, "r").substr(2, 4), "0008");
  send(codes, "S11105");
  EXPECT_EQ(send(codes, "j01").substr(2, 2), "00");

  // Model 2 answers "j1" with letters instead of a code for each entry.
  SimulatedDrive letters(2);
  letters.raiseFailure(0x20);
  EXPECT_EQ(send(letters, "j1").substr(0, 3), "CBA");
}

TEST(SimulatedDrive, FramesByCommandShapeAcrossPauses) {
  SimulatedDrive drive(8);
  // Model 8 needs three digits after the g, so "g0" is incomplete and stays pending until "04"
  // arrives 5 ms later and completes "g004".
  EXPECT_EQ(send(drive, "g0", 0), "");
  EXPECT_EQ(send(drive, "04", 5000).size(), 7u);
  EXPECT_EQ(send(drive, "\r"), "");    // a line end between commands is ignored
  EXPECT_EQ(send(drive, "e1\r"), "");  // and abandons a partial one
  EXPECT_EQ(send(drive, "e16").size(), 10u);
  const std::vector<CommandRecord>& log = drive.commandLog();
  // Just the two completed commands are logged; the line end and the abandoned "e1" leave no
  // record.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].text, "g004");
  // The record carries the time of the byte that completed the command, 5000 us, and not that of
  // its first byte.
  EXPECT_EQ(log[0].timeMs, 5);
  EXPECT_EQ(log[0].baudRate, 9600);
  EXPECT_EQ(log[1].text, "e16");
  drive.clearLog();
  EXPECT_TRUE(drive.commandLog().empty());
}

TEST(SimulatedDrive, FaultsShapeTheReplyPlan) {
  SimulatedDrive drive(1);
  // Keeps the plan of the last byte, the one that completes the command; the plans of earlier
  // bytes are overwritten. The drive is captured by reference, so a fault set between two calls
  // takes effect in the next.
  auto plan = [&](const std::string& command) {
    ReplyPlan last;
    for (char c : command) last = drive.receivePlanned(static_cast<std::uint8_t>(c), 0);
    return last;
  };
  drive.setFault(Fault::SilentAfterCommands, 1);
  EXPECT_EQ(plan("a0").bytes.size(), 10u);
  EXPECT_EQ(plan("a1").bytes, "");
  // Setting a fault replaces the one before, so the drive answers again. The text "g" matches the
  // start of a command: "g00" is refused and "e0" is not.
  drive.setFault(Fault::ErrorReplyFor, 0, "g");
  EXPECT_EQ(plan("g00").bytes.substr(0, 1), "?");
  EXPECT_EQ(plan("g00").bytes.size(), 7u);
  EXPECT_EQ(plan("e0").bytes.substr(0, 1), "+");
  drive.setFault(Fault::SlowReplies, 70);
  EXPECT_EQ(plan("z").delayMs, 70);
  drive.setFault(Fault::SplitReplies, 30);
  ReplyPlan split = plan("z");
  // The ten bytes are cut in the middle, five before the pause and five after it.
  EXPECT_EQ(split.splitAt, 5);
  EXPECT_EQ(split.splitPauseMs, 30);
  // With "before" the two bytes come ahead of the reply, so its sign is no longer the first
  // character.
  drive.setFault(Fault::GarbageBytes, 2, "before");
  EXPECT_EQ(plan("z").bytes.size(), 12u);
  EXPECT_NE(plan("z").bytes[0], '+');
  drive.setFault(Fault::None);
  EXPECT_EQ(plan("z").bytes.size(), 10u);
}

// An error reply either fills the reply length the command has, or is the bare "?ERR" a
// drive may send instead, shorter than a read's reply and longer than an acknowledgement.
TEST(SimulatedDrive, ErrorReplyFaultsPadOrNot) {
  // The filled form keeps the line end in place: "?ERR", one blank and CR LF make 7 bytes for
  // "g00", and four blanks make 10 for "e0". For "m" both faults look alike, as the
  // acknowledgement is too short to need filling.
  const struct {
    Fault fault;
    const char* faultCommand;
    const char* command;
    std::string reply;
  } cases[] = {
      {Fault::ErrorReplyFor, "g", "g00", "?ERR \r\n"},
      {Fault::ErrorReplyFor, "e", "e0", "?ERR    \r\n"},
      {Fault::ErrorReplyFor, "m", "m", "?ERR"},
      {Fault::ShortErrorReplyFor, "g", "g00", "?ERR"},
      {Fault::ShortErrorReplyFor, "e", "e0", "?ERR"},
      {Fault::ShortErrorReplyFor, "j", "j01", "?ERR"},
      {Fault::ShortErrorReplyFor, "m", "m", "?ERR"},
      {Fault::ShortErrorReplyFor, "g", "e0", "+0000000\r\n"},  // other commands as usual
  };
  for (const auto& c : cases) {
    SimulatedDrive drive(1);
    drive.setFault(c.fault, 0, c.faultCommand);
    EXPECT_EQ(send(drive, c.command), c.reply) << c.faultCommand << " " << c.command;
    // A refused command was still heard, so it stands in the log.
    EXPECT_EQ(drive.commandTexts(), std::vector<std::string>{c.command});
  }
}

// A refused command changes nothing: no parameter written, no move started.
TEST(SimulatedDrive, ARefusedCommandChangesNothing) {
  for (Fault fault : {Fault::ErrorReplyFor, Fault::ShortErrorReplyFor}) {
    SimulatedDrive drive(1);
    const std::string e3 = drive.eParameter(3);
    drive.setFault(fault, 0, "f3");
    EXPECT_EQ(send(drive, "f3+0001234").substr(0, 1), "?");
    EXPECT_EQ(drive.eParameter(3), e3);
    // Replaces the fault on "f3", so the set-point below is accepted and only the start is
    // refused.
    drive.setFault(fault, 0, "m");
    send(drive, "f0+0005000");
    send(drive, "m");
    EXPECT_FALSE(drive.moving());
    // The same command now starts the move, which shows that the refusal alone had held it back.
    drive.setFault(Fault::None);
    send(drive, "m");
    EXPECT_TRUE(drive.moving());
  }
}

TEST(ParseSimulateSpec, AcceptsModelNamesCodesAndBaudRates) {
  const struct {
    const char* spec;
    bool ok;
    int model;
    int baud;
  } cases[] = {
      {"QM18@57600", true, 8, 57600},
      {"QM11", true, 1, 9600},
      {"QM16LV@19200", true, 6, 19200},
      {"QM16", true, 6, 9600},
      {"QM17", true, 7, 9600},
      {"QM17TS@115200", true, 7, 115200},
      {"3@38400", true, 3, 38400},
      {"qm12", true, 2, 9600},
      {"QM19", false, 0, 0},
      {"9", false, 0, 0},
      {"QM11@4800", false, 0, 0},
      {"QM11@", false, 0, 0},
      {"QM11@9600x", false, 0, 0},
      {"", false, 0, 0},
      {"@9600", false, 0, 0},
      {"QM16L", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting from -1 exposes a parser that reports success without setting a value. After a
    // refused text the two values are not checked.
    int model = -1;
    int baud = -1;
    EXPECT_EQ(parseSimulateSpec(c.spec, model, baud), c.ok) << c.spec;
    if (c.ok) {
      EXPECT_EQ(model, c.model) << c.spec;
      EXPECT_EQ(baud, c.baud) << c.spec;
    }
  }
}

TEST(ParseSimulateSpec, NamesTheBusOfAQm18AfterASlash) {
  // The bus comes last, after any baud rate, and only model 8 takes one. Its name is accepted in
  // either case and handed back in capitals.
  const struct {
    const char* text;
    bool ok;
    int model;
    int baud;
    const char* bus;
  } cases[] = {
      {"QM18@57600/EIP", true, 8, 57600, "EIP"},
      {"QM18/EPN", true, 8, 9600, "EPN"},
      {"qm18@115200/epn", true, 8, 115200, "EPN"},
      {"8/Eip", true, 8, 9600, "EIP"},
      {"QM18@57600", true, 8, 57600, ""},
      {"QM11@19200", true, 1, 19200, ""},
      {"QM11/EIP", false, 0, 0, ""},
      {"QM16LV/EPN", false, 0, 0, ""},
      {"QM18/EPL", false, 0, 0, ""},
      {"QM18/PROFINET", false, 0, 0, ""},
      {"QM18/", false, 0, 0, ""},
      {"QM18@57600/", false, 0, 0, ""},
      {"QM18/EIP/EPN", false, 0, 0, ""},
      {"QM18/EIP@57600", false, 0, 0, ""},
      {"/EIP", false, 0, 0, ""},
      {"QM18@4800/EIP", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The old bus name must be overwritten even when the text names none, as in "QM18@57600",
    // where an empty one is expected.
    DriveChoice choice{-1, -1, "stale"};
    EXPECT_EQ(parseSimulateSpec(c.text, choice), c.ok);
    if (c.ok) {
      EXPECT_EQ(choice.modelCode, c.model);
      EXPECT_EQ(choice.baudRate, c.baud);
      EXPECT_EQ(choice.busType, c.bus);
    }
  }
}

TEST(SimulatedDrive, ReportsTheBusItWasNamedWith) {
  // The identification reply the window's bus-dependent rows read; without a bus the drive
  // answers as it always has.
  const struct {
    const char* text;
    const char* row3;
  } cases[] = {
      {"QM18", "PROFINET  "},
      {"QM18@57600/EIP", "EIP       "},
      {"QM18/epn", "EPN       "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DriveChoice choice;
    ASSERT_TRUE(parseSimulateSpec(c.text, choice));
    // Model, baud rate and bus all come from the parsed choice. The bus shows in row 3 alone of
    // the two rows read here; row 0 stays the same.
    SimulatedDrive drive(choice);
    EXPECT_EQ(drive.baudRate(), choice.baudRate);
    EXPECT_EQ(send(drive, "a3"), c.row3);
    EXPECT_EQ(send(drive, "a0"), "QM18 48V  ");
  }
}

}  // namespace
}  // namespace kinexa::sim
