/*
 * Drives a tool and a simulated drive tick by tick through the parameter read-out and the writes
 * that follow it, then compares three views of the result: the commands the drive heard, the rows
 * in the store and the captions in the window. The tables of number ranges near the top serve both
 * as the expected command sequence and as the expected set of filled rows. Write tests leave a
 * request the way a write handler does, wait for the send and re-read phases, and finish in the
 * poll. Clearing the drive's log at the right moment matters, since the command sequences are
 * compared from their first entry.
 */
#include "params/readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/catalogue.h"
#include "params/params_fixture.h"
#include "state/request_queue.h"

namespace kinexa::test {
namespace {

using C = ControlId;

// Compared as an exact string, so the two leading blanks count.
const std::string kReading = "  Reading parameters...";

// The first list is taken by value and extended, so callers' lists stay unchanged. Order is kept
// because the results are compared with the order in which the drive heard the commands.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

bool contains(const std::vector<int>& list, int n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// Model 7 answers g19 to g23 with live values, not with its parameter memory.
bool isLiveValue(int model, int g) {
  // Exempts these rows from the byte comparison; their numbers are still expected in the command
  // log and in the catalogue.
  return model == 7 && g >= 19 && g <= 23;
}

// The range strings use the syntax of reads(), and numbers() takes them too, so one entry yields
// both the expected commands and the expected rows.
struct ReadOutCase {
  int model;
  const char* e;
  const char* g;
};

// Entry i belongs to model i + 1. Other tests take the g ranges of models 1 and 8 by index 0 and
// 7, so entries must not be reordered or inserted in between.
const ReadOutCase kReadOuts[] = {
    {1, "0-5", "0-5 7-11 13-18 24-34 36-44"},
    {2, "0-4", "0-5 7-14"},
    {3, "0-5", "0-5 7-11 13-18 24-34 36-44"},
    {4, "0-5", "0-5 7-11 13 15-18 24 25 27 34 39 44 46 48-52 54"},
    {5, "0-5", "0-5 7-11 13 15-18 24 25 27 34 39 44 46 48-52 54"},
    {6, "0-4", "0-5 7-11 13-17 24 26"},
    {7, "0-5", "0-5 7-11 13-24"},
    {8, "0-5 10-16",
     "0-5 7-11 13 15-18 25 27-35 39 41-44 46 48-52 54 60 61 70 71 80-82 100-106 120-126 "
     "140-146 160"},
};

TEST(ReadOut, EachModelReadsItsWholeSetOncePerNumberAndShowsIt) {
  for (const ReadOutCase& c : kReadOuts) {
    SCOPED_TRACE(c.model);
    LinkFixture f(c.model);
    ASSERT_TRUE(f.identify());
    // Identification leaves its own commands in the log; they have to go before the whole log is
    // compared with the parameter reads.
    f.drive.clearLog();
    // The e-part ends in the g-part at the fast rate, with the e-fields shown.
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase != LinkPhase::ReadE; }, 100));
    // Model 8 has a g phase of its own, while the other models share one.
    EXPECT_EQ(f.k.link.linkPhase, c.model == 8 ? LinkPhase::ReadGModel8 : LinkPhase::ReadG);
    EXPECT_EQ(f.window.state(C::Timer1).interval, kFastIntervalMs);
    EXPECT_EQ(f.window.state(C::Memo4).caption, f.drive.eParameter(1));
    EXPECT_EQ(f.statusText(), kReading);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 400));

    // The log is compared unfiltered, so a repeated, missing or misplaced read fails, and so would
    // a poll command sent by the tick that enters the poll.
    EXPECT_EQ(f.drive.commandTexts(), concat(reads(c.model, 'e', c.e), reads(c.model, 'g', c.g)));
    const std::vector<int> eRead = numbers(c.e);
    const std::vector<int> gRead = numbers(c.g);
    for (int n = 0; n < kERows; ++n) {
      SCOPED_TRACE(testing::Message() << "e" << n);
      // A row that was read holds 8 characters plus CR LF, 10 bytes in all. A row that was not
      // read must still be zero over its full size.
      const std::string expected =
          contains(eRead, n) ? f.drive.eParameter(n) + "\r\n" : std::string(kERowSize, '\0');
      EXPECT_EQ(rowBytes(f.k.params.eRows[n]), expected);
      // The reads agree with the catalogue of what each model has.
      EXPECT_EQ(findCatalogueEntry(Family::E, n, c.model) != nullptr, contains(eRead, n));
    }
    for (int n = 0; n < kGRows; ++n) {
      SCOPED_TRACE(testing::Message() << "g" << n);
      if (!isLiveValue(c.model, n)) {
        const std::string expected =
            contains(gRead, n) ? f.drive.gParameter(n) + "\r\n" : std::string(kGRowSize, '\0');
        EXPECT_EQ(rowBytes(f.k.params.gRows[n]), expected);
      }
      // Stands outside the live-value condition, so the catalogue is checked for g19 to g23 of
      // model 7 as well.
      EXPECT_EQ(findCatalogueEntry(Family::G, n, c.model) != nullptr, contains(gRead, n));
    }
    EXPECT_EQ(f.window.state(C::Memo9).caption, f.drive.gParameter(0));
    EXPECT_EQ(f.window.state(C::Timer1).interval, kSearchIntervalMs);
    // Guards the index below: with fewer than two texts, size() - 2 would wrap around. The last
    // two texts must be the reading message and then the empty one that clears it.
    ASSERT_GE(f.statusTexts.size(), 2u);
    EXPECT_EQ(f.statusTexts[f.statusTexts.size() - 2], kReading);
    EXPECT_EQ(f.statusText(), "");
    EXPECT_EQ(f.k.params.eIndex, 0);
  }
}

// Checks the step function without a link. Inside a range the successor is n + 1, at a gap it is
// the start of the next range (model 1: 5 to 7), and after the last number it is one past it
// (model 8: 160 to 161), which belongs to no range.
TEST(ReadOut, NextGNumber) {
  enum Pass { F, R };  // after identification, or the re-read after a write
  struct Case {
    int model;
    int n;
    Pass pass;
    int next;
  };
  const Case cases[] = {
      {1, 5, F, 7},     {2, 11, F, 12},  {3, 11, F, 13},   {1, 18, F, 24},   {7, 18, F, 19},
      {7, 23, F, 24},   {1, 34, F, 36},  {1, 44, F, 45},   {2, 14, F, 15},   {4, 13, F, 15},
      {4, 25, F, 27},   {5, 27, F, 34},  {4, 34, F, 39},   {4, 39, F, 44},   {5, 39, R, 46},
      {4, 44, F, 46},   {4, 46, F, 48},  {5, 52, F, 54},   {4, 54, R, 55},   {6, 17, F, 24},
      {6, 24, F, 26},   {6, 26, F, 27},  {7, 24, F, 25},   {8, 5, F, 7},     {8, 11, R, 13},
      {8, 13, F, 15},   {8, 18, F, 25},  {8, 25, F, 27},   {8, 35, F, 39},   {8, 39, F, 41},
      {8, 44, F, 46},   {8, 46, F, 48},  {8, 52, F, 54},   {8, 54, F, 60},   {8, 61, F, 70},
      {8, 71, F, 80},   {8, 82, F, 100}, {8, 106, F, 120}, {8, 126, R, 140}, {8, 146, F, 160},
      {8, 160, F, 161},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "model " << c.model << " after " << c.n << (c.pass == R ? " re-read" : ""));
    // A profile holds separate ranges for the two passes. On models 4 and 5 they part after 39:
    // the first read goes on to 44, the re-read straight to 46.
    const DriveProfile& profile = driveProfile(c.model);
    EXPECT_EQ(nextNumber(c.pass == R ? profile.gReReads : profile.gReads, c.n), c.next);
  }
}

// A drive that refuses one read: the error reply is stored and shown as it came, its list
// selects item 0, and the read-out goes on with the next number.
TEST(ReadOut, ARefusedReadIsStoredShownAndPassedOver) {
  // The next field names the command expected right after the refused one. It may cross a gap
  // (g035 to g039) or a family: e4 is the last e read of model 2, so g00 follows.
  struct Case {
    int model;
    const char* command;
    Family family;
    int number;
    C field;
    C list;  // Count: none
    const char* next;
  };
  const Case cases[] = {
      {1, "g16", Family::G, 16, C::Memo23, C::ComboBox8, "g17"},
      {8, "g035", Family::G, 35, C::Memo41, C::ComboBox5, "g039"},
      {8, "e03", Family::E, 3, C::Memo6, C::None, "e04"},
      {2, "e4", Family::E, 4, C::Memo7, C::None, "g00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    LinkFixture f(c.model);
    // Without this, item 0 could simply be the item for a stored value of 0 and would prove
    // nothing about the error reply.
    if (c.family == Family::G) f.drive.setGParameter(c.number, 1);  // would select item 1
    ASSERT_TRUE(f.identify());
    f.drive.setFault(sim::Fault::ErrorReplyFor, 0, c.command);
    f.drive.clearLog();
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 400));

    const std::vector<std::string> log = f.drive.commandTexts();
    const auto refused = std::find(log.begin(), log.end(), c.command);
    // Both iterators are checked before the line that dereferences the successor; a refused read
    // at the end of the log would leave none.
    ASSERT_NE(refused, log.end());
    ASSERT_NE(refused + 1, log.end());
    EXPECT_EQ(*(refused + 1), c.next);
    const bool e = c.family == Family::E;
    // The error text is padded to the width of its family: 8 characters for e and 5 for g, each
    // followed by CR LF, which fills rows of 10 and 7 bytes.
    const std::string reply = e ? std::string("?ERR    \r\n") : std::string("?ERR \r\n");
    EXPECT_EQ(e ? rowBytes(f.k.params.eRows[c.number]) : rowBytes(f.k.params.gRows[c.number]),
              reply);
    EXPECT_EQ(f.window.state(c.field).caption, reply.substr(0, e ? 8 : 5));
    if (c.list != C::None) {
      EXPECT_EQ(f.window.state(c.list).itemIndex, 0);
    }
  }
}

// Bytes behind a reply are dropped before the next read, and the reply is kept and shown.
// Bytes ahead of it shift it: no reply of the drive's shape, so nothing is stored and the
// read-out ends as on a time-out.
TEST(ReadOut, JunkBehindAReplyIsDroppedJunkAheadOfItIsNoReply) {
  struct Case {
    const char* where;
    bool taken;
    std::string e1;
    std::string g13;
  };
  // In the first case the very first read already fails, so both rows keep their zero bytes. In
  // the second, 100000 arrives as +0100000 and 1 as 00001, without the extra bytes.
  const Case cases[] = {
      {"before", false, std::string(10, '\0'), std::string(7, '\0')},
      {"after", true, "+0100000\r\n", "00001\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    LinkFixture f(1);
    f.drive.setEParameter(1, 100000);
    f.drive.setGParameter(13, 1);
    ASSERT_TRUE(f.identify());
    // Set after identification, so the identifying exchange is undisturbed and the first parameter
    // read is the first to meet the junk.
    f.drive.setFault(sim::Fault::GarbageBytes, 3, c.where);
    const LinkPhase end = c.taken ? LinkPhase::Poll : LinkPhase::StartSearch;
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == end; }, 400));
    EXPECT_EQ(rowBytes(f.k.params.eRows[1]), c.e1);
    EXPECT_EQ(rowBytes(f.k.params.gRows[13]), c.g13);
    if (c.taken) {
      EXPECT_EQ(f.window.state(C::Memo4).caption, c.e1.substr(0, 8));
      EXPECT_EQ(f.window.state(C::Memo20).caption, c.g13.substr(0, 5));
      EXPECT_EQ(f.window.state(C::Label68).caption, "mm");
    }
  }
}

TEST(ReadOut, ALostReplyKeepsTheRowsReadAndRestartsTheSearch) {
  LinkFixture f(1);
  ASSERT_TRUE(f.identify());
  // Exactly 7 bytes, a full g row, so a row left alone can be told from one overwritten by a
  // reply.
  const std::string old = "old00\r\n";
  setRow(f.k.params.gRows[9], old);
  setRow(f.k.params.gRows[11], old);
  // Answers e0 to e5 and g00 to g10, then nothing.
  f.drive.setFault(sim::Fault::SilentAfterCommands, 6 + 10);
  f.drive.clearLog();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, 200));
  // Six e replies and ten g replies are given (g00 to g05 and g07 to g10, as g06 is not read), so
  // g11 is the seventeenth command and the first without an answer. Row 9 is therefore new and row
  // 11 still old.
  EXPECT_EQ(f.drive.commandTexts().back(), "g11");
  EXPECT_EQ(f.k.port.portOpen, 0);
  EXPECT_EQ(rowBytes(f.k.params.gRows[9]), f.drive.gParameter(9) + "\r\n");
  EXPECT_EQ(rowBytes(f.k.params.gRows[11]), old);

  // The drive answers again: it is searched, identified and read from e0.
  f.drive.setFault(sim::Fault::None);
  // A value the store has not held, so the caption at the end can only come from the second
  // read-out.
  f.drive.setGParameter(11, 7);
  f.drive.clearLog();
  ASSERT_TRUE(readOut(f));
  EXPECT_EQ(f.drive.commandTexts().front(), "a0");
  EXPECT_EQ(parameterCommands(f.drive),
            concat(reads(1, 'e', "0-5"), reads(1, 'g', kReadOuts[0].g)));
  EXPECT_EQ(f.window.state(C::Memo19).caption, "00007");
}

// A write handler's part: the set command in commandBuffer, the value text in the row.
void leaveWrite(LinkFixture& f, Family family, int number, std::int32_t value) {
  // The steps depend on each other: the set command must be built before the value text is copied
  // out of it into the row. The prefix length is the offset of that text, for example 2 in
  // f3+0001234 and 3 in f03+0001234 for model 8.
  const bool e = family == Family::E;
  const std::string prefix = parameterCommand(f.k.link.modelCode, e ? 'f' : 'h', number);
  buildSetCommand(f.k, prefix, e, e ? 8 : 5, value);
  writeValueText(f.k, family, number, static_cast<int>(prefix.size()));
  leaveRequest(f.k, e ? LinkPhase::SendEWrite : LinkPhase::SendGWrite);
}

// reReads lists what follows the write, not what the first read-out covers; status differs by
// family and, for g, by model.
struct WriteCase {
  int model;
  Family family;
  int number;
  std::int32_t value;
  C field;
  const char* reReads;
  const char* status;  // at the end of the re-read
};

// The e ranges start at 1 because a re-read leaves out e0. The e cases end with a single blank as
// status, g on model 8 with an empty text, and g on the other models with the reading message
// still shown.
const WriteCase kWrites[] = {
    {1, Family::E, 3, 1234, C::Memo6, "1-5", " "},
    {6, Family::E, 4, -25, C::Memo7, "1-4", " "},
    {8, Family::E, 3, 1234, C::Memo6, "1-5 10-16", " "},
    {1, Family::G, 9, 12, C::Memo17, "0-5 7-11 13-18 24-34 36-44", "  Reading parameters..."},
    // Models 4 and 5 read g44 only after identification.
    {4, Family::G, 9, 12, C::Memo17, "0-5 7-11 13 15-18 24 25 27 34 39 46 48-52 54",
     "  Reading parameters..."},
    {5, Family::G, 9, 12, C::Memo17, "0-5 7-11 13 15-18 24 25 27 34 39 46 48-52 54",
     "  Reading parameters..."},
    {8, Family::G, 9, 12, C::Memo17, kReadOuts[7].g, ""},
};

TEST(ParameterWrite, SendsTheWriteThenReReadsAndShowsItsFamily) {
  for (const WriteCase& c : kWrites) {
    const bool e = c.family == Family::E;
    SCOPED_TRACE(testing::Message() << "model " << c.model << (e ? " e" : " g") << c.number);
    LinkFixture f(c.model);
    ASSERT_TRUE(readOut(f));
    // Rows the re-read leaves alone: the target value, and a change to g44 whose request
    // a later one replaced.
    f.drive.setEParameter(0, 4321);
    // On models 4 and 5 this marker must survive, since their re-read skips g44; on models 1 and 8
    // the drive's own value replaces it.
    setRow(f.k.params.gRows[44], "00077\r\n");
    leaveWrite(f, c.family, c.number, c.value);
    const std::string command = commandText(f.k);
    // Taken after the new value and the marker are in the rows, so it serves as reference both for
    // rows that are not re-read and for the value the operator asked for.
    const ParameterStore before = f.k.params;
    f.drive.clearLog();

    const LinkPhase reReadPhase = e              ? LinkPhase::ReReadE
                                  : c.model == 8 ? LinkPhase::ReReadGModel8
                                                 : LinkPhase::ReReadG;
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == reReadPhase; }, 20));
    EXPECT_EQ(f.statusText(), kReading);
    EXPECT_EQ(f.k.link.pendingRequest, kNoRequest);
    // The e re-read runs at the search interval, unlike the first e-part, which has already set
    // the fast one when it ends.
    EXPECT_EQ(f.window.state(C::Timer1).interval, e ? kSearchIntervalMs : kFastIntervalMs);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 400));

    EXPECT_EQ(parameterCommands(f.drive),
              concat({command}, reads(c.model, e ? 'e' : 'g', c.reReads)));
    const std::vector<int> reRead = numbers(c.reReads);
    for (int n = 0; n < (e ? kERows : kGRows); ++n) {
      SCOPED_TRACE(n);
      if (e) {
        // The drive's e0 was changed to 4321 above without the store knowing, so an unwanted
        // re-read of e0 would show here as a difference.
        EXPECT_EQ(rowBytes(f.k.params.eRows[n]),
                  contains(reRead, n) ? f.drive.eParameter(n) + "\r\n" : rowBytes(before.eRows[n]));
      } else {
        EXPECT_EQ(rowBytes(f.k.params.gRows[n]),
                  contains(reRead, n) ? f.drive.gParameter(n) + "\r\n" : rowBytes(before.gRows[n]));
      }
    }
    const std::string shown = f.window.state(c.field).caption;
    EXPECT_EQ(shown, e ? f.drive.eParameter(c.number) : f.drive.gParameter(c.number));
    // Together with the line above this ties three values: the window, the drive and the row as
    // written before sending. Agreement with the drive alone would also hold if it had refused the
    // write.
    EXPECT_EQ(shown, rowText(before, c.family, c.number));  // the drive took the value
    EXPECT_EQ(f.statusText(), c.status);
    EXPECT_EQ(f.window.state(C::Timer1).interval, kSearchIntervalMs);
  }
}

// The drive refuses the value: the re-read brings its own value back into the row and list.
TEST(ParameterWrite, ARefusedWriteIsFollowedByTheReRead) {
  LinkFixture f(1);
  ASSERT_TRUE(readOut(f));
  leaveWrite(f, Family::G, 15, 5);  // stop mode of jog 2 knows 0 and 1 only
  // The row takes the requested value at once, before the drive has answered.
  EXPECT_EQ(rowText(f.k.params, Family::G, 15), "00005");
  f.drive.clearLog();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReReadG; }, 20));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 400));
  const std::vector<std::string> log = parameterCommands(f.drive);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "h1500005");
  EXPECT_EQ(log[1], "g00");
  // The refusal itself does not restore the row; the re-read that starts at g00 brings back the
  // drive's 0, and the field and list follow.
  EXPECT_EQ(rowText(f.k.params, Family::G, 15), "00000");
  EXPECT_EQ(f.window.state(C::Memo22).caption, "00000");
  EXPECT_EQ(f.window.state(C::ComboBox9).itemIndex, 0);
}

// An unanswered write drops the link and is not sent again once the drive is back.
TEST(ParameterWrite, AnUnansweredWriteRestartsTheSearchAndIsNotRepeated) {
  for (Family family : {Family::E, Family::G}) {
    LinkFixture f(3);
    ASSERT_TRUE(readOut(f));
    leaveWrite(f, family, family == Family::E ? 3 : 9, 12);
    // Read while the request is still pending, because it is cleared once the write has been
    // served.
    const LinkPhase sendPhase = f.k.link.pendingRequest;
    f.drive.clearLog();
    // The drive falls silent after the send phase has begun, so it is the write that goes
    // unanswered and not an earlier poll command.
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == sendPhase; }, 5));
    f.drive.setFault(sim::Fault::Silent);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, 50));
    EXPECT_EQ(f.k.port.portOpen, 0);
    f.drive.setFault(sim::Fault::None);
    ASSERT_TRUE(readOut(f));
    const std::vector<std::string> log = parameterCommands(f.drive);
    // The first entry is the write itself, as the next check confirms. A count of 1 over the log,
    // which also spans the new read-out, shows it was not sent twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), log.front()), 1);
    EXPECT_EQ(log.front(), family == Family::E ? "f3+0000012" : "h0900012");
    EXPECT_EQ(log[1], "e0");
  }
}

// A change made while the drive's acknowledgement is awaited is not lost: the poll serves
// it after the re-read.
TEST(ParameterWrite, AChangeMadeWhileAWriteIsAnsweredIsSentAfterwards) {
  LinkFixture f(1);
  ASSERT_TRUE(readOut(f));
  leaveWrite(f, Family::E, 3, 1234);
  f.drive.clearLog();
  // Waiting for the phase alone would not do: the open exchange marks the time in which the first
  // write is under way and its reply is outstanding.
  ASSERT_TRUE(f.tickUntil(
      [&] { return f.k.link.linkPhase == LinkPhase::SendEWrite && f.k.exchange.exchangeOpen == 1; },
      20));
  leaveWrite(f, Family::G, 9, 12);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReReadG; }, 100));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 400));
  // The second write comes after the whole e re-read, not in the middle of it, and is followed by
  // its own g re-read.
  EXPECT_EQ(parameterCommands(f.drive),
            concat(concat({"f3+0001234"}, reads(1, 'e', "1-5")),
                   concat({"h0900012"}, reads(1, 'g', kReadOuts[0].g))));
  EXPECT_EQ(f.drive.eParameter(3), "+0001234");
  EXPECT_EQ(f.drive.gParameter(9), "00012");
}

}  // namespace
}  // namespace kinexa::test
