// Replies that are not the drive's reply to their command: an error reply, the reply shifted
// by one or two bytes of junk, a letter where a digit belongs, a flood of one byte. Through
// the simulated drive and the window model, for the parameter read-out, the parameter writes
// and their re-reads, the failure memory and the file load: such bytes are never stored,
// shown, saved or counted as an acknowledgement, the exchange ends as on a time-out, and no
// read ever turns into a write.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/files_fixture.h"
#include "params/params_fixture.h"
#include "params/store.h"

namespace kinexa::test {
namespace {

using C = ControlId;

struct Form {
  const char* name;
  std::string reply;
};

// The malformed forms of `good`, each as long as it. The error reply is left out: a drive's
// refusal is taken as one (stored as it came, or counted as refused).
std::vector<Form> malformedForms(const std::string& good) {
  const std::size_t n = good.size();
  std::string letter = good;
  letter[n > 3 ? n - 3 : 0] = 'x';
  return {
      {"shifted by one", ("#" + good).substr(0, n)},
      {"shifted by two", ("#~" + good).substr(0, n)},
      {"a letter in the field", letter},
      {"flood", std::string(n, 'Z')},  // not a hex digit: "DD" would be a failure code
  };
}

// Commands that change the drive, from its log.
std::string changesHeard(const sim::SimulatedDrive& drive) {
  std::string changes;
  for (const std::string& command : drive.commandTexts())
    if (std::string("asegbjzrqv").find(command[0]) == std::string::npos) changes += command + " ";
  return changes;
}

bool dropsTheLink(LinkFixture& f, int ticks = 60) {
  return f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, ticks);
}

// A read-out row whose reply is malformed: nothing of it reaches the store or the window, the
// link is dropped as on a time-out, and once the line is clean the row holds the drive's value.
TEST(MalformedReplies, AreNeverStoredByTheReadOut) {
  struct Case {
    int model;
    Family family;
    int number;
    C field;
  };
  const Case cases[] = {
      {1, Family::E, 2, C::Memo5},
      {1, Family::G, 3, C::Memo12},
      {8, Family::E, 3, C::Memo6},
  };
  for (const Case& c : cases) {
    const bool e = c.family == Family::E;
    const std::string command = parameterCommand(c.model, e ? 'e' : 'g', c.number);
    sim::SimulatedDrive values(c.model);
    const std::string good =
        (e ? values.eParameter(c.number) : values.gParameter(c.number)) + "\r\n";
    for (const Form& form : malformedForms(good)) {
      SCOPED_TRACE(testing::Message() << "model " << c.model << " " << command << " " << form.name
                                      << ": " << form.reply);
      LinkFixture f(c.model);
      f.drive.setReplyOverride(command, form.reply);
      ASSERT_TRUE(f.identify());
      ASSERT_TRUE(dropsTheLink(f, 400));
      const std::string row =
          e ? rowBytes(f.k.params.eRows[c.number]) : rowBytes(f.k.params.gRows[c.number]);
      EXPECT_EQ(row, std::string(good.size(), '\0'));
      EXPECT_EQ(f.window.state(c.field).caption.find(form.reply.substr(0, 3)), std::string::npos);
      EXPECT_EQ(changesHeard(f.drive), "");

      f.drive.setReplyOverride(command, "");
      ASSERT_TRUE(readOut(f));
      EXPECT_EQ(e ? rowBytes(f.k.params.eRows[c.number]) : rowBytes(f.k.params.gRows[c.number]),
                good);
    }
  }
}

// A parameter write's answer is two bytes whose text is the drive's own: any two but a
// refusal are its answer, so the write goes out once and the re-read that follows shows what
// the drive holds. A re-read that is not a value drops the link as on a time-out, the write
// is never sent again and the store never holds the junk. A refusal ("?" first) is the
// drive's answer too: the re-read follows and shows what the drive holds.
TEST(MalformedReplies, NeverFillAWritesReRead) {
  std::vector<Form> forms = malformedForms("+0000000\r\n");
  forms.push_back({"error reply", "?ERR    \r\n"});
  for (const Form& form : forms) {
    SCOPED_TRACE(testing::Message() << form.name << ": " << form.reply);
    const bool refusal = form.reply[0] == '?';
    LinkFixture f(1);
    ASSERT_TRUE(readOut(f));
    ASSERT_TRUE(f.settle());
    f.drive.setReplyOverride("e1", form.reply);
    f.drive.clearLog();
    f.window.typeText(C::Memo56, "1234");  // calibration value, e3
    f.window.click(C::Button10);
    if (refusal) {
      // Refused: the drive's answer, the link stays and the rows are read again.
      ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 60));
      EXPECT_EQ(f.k.port.portOpen, 1);
      continue;
    }
    ASSERT_TRUE(dropsTheLink(f));
    for (const auto& row : f.k.params.eRows)
      EXPECT_EQ(std::string(row.data(), 3).find_first_of("#xZ"), std::string::npos)
          << rowBytes(row);
    f.drive.setReplyOverride("e1", "");
    ASSERT_TRUE(readOut(f));
    f.tickUntil([] { return false; }, 10);
    EXPECT_EQ(changesHeard(f.drive), "f3+0001234 ");  // once, never again
    EXPECT_EQ(rowText(f.k.params, Family::E, 3), "+0001234");
  }
}

// Two bytes that would once have been told from the drive's "OK" (junk ahead of it, a flood,
// another text) are its answer now; the re-read decides. A drive that holds what was written
// says nothing more; one that holds another value is named in the status bar.
TEST(MalformedReplies, AWritesReReadTellsWhetherTheDriveHoldsIt) {
  struct Case {
    const char* answer;
    const char* reReadE3;  // empty: the drive's own
    int language;
    const char* note;  // empty: the identity line stays
  };
  const Case cases[] = {
      {"#O", "", 1, ""},
      {"DD", "", 1, ""},
      {"ok", "", 0, ""},
      {"#O", "+0000000\r\n", 1, "  Parameter write f3+0001234: the drive holds +0000000"},
      {"ok", "+0000999\0\0", 0, "  Parameter schreiben f3+0001234: der Antrieb h\xE4lt +0000999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << " " << c.reReadE3);
    LinkFixture f(1);
    f.k.settings.languageIndex = c.language;
    ASSERT_TRUE(readOut(f));
    ASSERT_TRUE(f.settle());
    const std::string identity = f.identityLine();
    f.drive.setReplyOverride("f3+0001234", c.answer);
    if (*c.reReadE3 != '\0') f.drive.setReplyOverride("e3", std::string(c.reReadE3, 10));
    f.drive.clearLog();
    f.window.typeText(C::Memo56, "1234");
    f.window.click(C::Button10);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReReadE; }, 20));
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 60));
    f.tickUntil([] { return false; }, 2);
    EXPECT_EQ(f.k.port.portOpen, 1);
    EXPECT_EQ(changesHeard(f.drive), "f3+0001234 ");
    EXPECT_EQ(f.identityLine(), *c.note != '\0' ? std::string(c.note) : identity);
  }
}

// A failure-memory entry without two hex digits at the code's place is never listed: the
// failure memory keeps what it showed, and the link is dropped as on a time-out.
TEST(MalformedReplies, NeverFillTheFailureMemory) {
  for (const Form& form : malformedForms("E:0B\r\n")) {
    SCOPED_TRACE(testing::Message() << form.name << ": " << form.reply);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.drive.clearLog();
    f.drive.setReplyOverride("j03", form.reply);
    const std::string shown = f.window.state(C::Memo91).caption;
    f.window.choose(C::PageControl1, 3);
    ASSERT_TRUE(dropsTheLink(f, 100));
    EXPECT_EQ(f.window.state(C::Memo91).caption, shown);
    EXPECT_EQ(rowBytes(f.k.diagnostics.failureCodeRows[3]), std::string(6, '\0'));
    EXPECT_EQ(changesHeard(f.drive), "");
  }
}

// The file load counts any two bytes but a refusal as the drive's answer, junk ahead of it
// too (one, two or fifty bytes): the read-back decides what the drive holds, and a read-back
// that is not a value is reported as no answer and never stored. An error reply is a refusal.
TEST(MalformedReplies, NeverCountAsAcknowledgementsOfALoad) {
  struct Case {
    sim::Fault fault;
    int count;
    const char* command;
    const char* summary;
  };
  const Case cases[] = {
      {sim::Fault::GarbageBytes, 1, "before", "45 of 45 acknowledged"},
      {sim::Fault::GarbageBytes, 2, "before", "45 of 45 acknowledged"},
      {sim::Fault::GarbageBytes, 50, "before", "45 of 45 acknowledged"},
      {sim::Fault::ErrorReplyFor, 0, "H", "9 of 45 acknowledged, 36 refused (H00 H01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.command << ": " << c.summary);
    FilesFixture f(1, "malformed");
    f.k.settings.languageIndex = 1;
    ASSERT_TRUE(f.settle());
    const std::string path = f.save("drive.Q11");
    f.drive.setFault(c.fault, c.count, c.command);
    const bool junk = c.fault == sim::Fault::GarbageBytes;
    f.load(path, {true, junk, true});
    if (!junk) {
      EXPECT_NE(f.message().find(std::string("Parameters written: ") + c.summary),
                std::string::npos)
          << f.message();
    } else {
      // Junk ahead of every reply: the answers cannot be told from it, and the read-back,
      // shifted by it too, holds no value: every row read back is named as unanswered.
      ASSERT_FALSE(f.dialogs.questions.empty());
      const std::string& differences = f.dialogs.questions.back();
      EXPECT_NE(differences.find("e3"), std::string::npos) << differences;
      EXPECT_NE(differences.find("e3 Calibr. value: file +0000000, drive no answer"),
                std::string::npos)
          << differences;
      EXPECT_EQ(differences.find('#'), std::string::npos) << differences;
    }
  }

  // The read-back of e3 comes shifted: not stored, and named as unanswered.
  FilesFixture f(1, "malformed");
  ASSERT_TRUE(f.settle());
  const std::string path = f.save("drive.Q11");
  const std::string before = rowBytes(f.k.params.eRows[3]);
  f.drive.setReplyOverride("e3", ("#" + f.drive.eParameter(3) + "\r\n").substr(0, 10));
  f.load(path, {true, true, true});
  ASSERT_FALSE(f.dialogs.questions.empty());
  const std::string& differences = f.dialogs.questions.back();
  EXPECT_NE(differences.find("e3"), std::string::npos) << differences;
  EXPECT_NE(differences.find("Antrieb keine Antwort"), std::string::npos) << differences;
  EXPECT_EQ(differences.find('#'), std::string::npos) << differences;
  EXPECT_EQ(rowBytes(f.k.params.eRows[3]), before);
}

}  // namespace
}  // namespace kinexa::test
