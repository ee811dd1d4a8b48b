#include "params/write_handlers.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;
constexpr C kNone = C::None;

// An operator's change: list selections made beforehand (they fire nothing), text typed
// into an entry field or a list, then a click on a "Set" button or a choice in a list.
struct Change {
  std::vector<std::pair<C, int>> preselect;
  C typedInto = kNone;
  const char* text = "";
  C control = kNone;
  int choice = -2;  // -2: click `control`; else choose this item of it
};

void perform(WindowModel& w, const Change& c) {
  for (const auto& [list, index] : c.preselect) w.setItemIndex(list, index);
  if (c.typedInto != kNone) w.typeText(c.typedInto, c.text);
  if (c.control == kNone) return;
  if (c.choice == -2) {
    w.click(c.control);
  } else {
    w.choose(c.control, c.choice);
  }
}

Change set(C entry, const char* text, C button) {
  return {{}, entry, text, button};
}
Change choose(C list, int index) {
  return {{}, kNone, "", list, index};
}

// Fills every row of the store with a marker, so a write outside its row shows.
void markStore(ParameterStore& store) {
  for (auto& row : store.eRows) row.fill('#');
  for (auto& row : store.gRows) row.fill('#');
}

// The rows that differ from the marker, as "e3:+0001234##" or "g25:00002##".
std::vector<std::string> changedRows(const ParameterStore& store) {
  std::vector<std::string> rows;
  auto collect = [&rows](const auto& table, char letter) {
    for (std::size_t n = 0; n < table.size(); ++n) {
      const std::string bytes(table[n].begin(), table[n].end());
      if (bytes.find_first_not_of('#') != std::string::npos)
        rows.push_back(letter + std::to_string(n) + ":" + bytes);
    }
  };
  collect(store.eRows, 'e');
  collect(store.gRows, 'g');
  return rows;
}

struct WriteCase {
  const char* name;
  int model;
  Change change;
  const char* command;
  const char* row;  // the only row changed, with the 2 bytes it kept
  int request;
  C shown = kNone;  // a field that shows the new value
  const char* shownText = "";
};

void runWriteCases(const std::vector<WriteCase>& cases) {
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    f.k.link.modelCode = c.model;
    markStore(f.k.params);
    perform(f.window, c.change);
    EXPECT_EQ(commandText(f.k), c.command);
    EXPECT_EQ(changedRows(f.k.params), std::vector<std::string>{c.row});
    EXPECT_EQ(phaseNumber(f.k.link.pendingRequest), c.request);
    if (c.shown != kNone) {
      EXPECT_EQ(f.window.state(c.shown).caption, c.shownText);
    }
  }
}

TEST(WriteHandlers, BuildTheSetCommandWriteTheRowAndAskForTheWrite) {
  runWriteCases({
      // e "Set" buttons
      {"e limit 1, model 1", 1, set(C::Memo54, "-12", C::Button8), "f1-0000012", "e1:-0000012##",
       210, C::Memo4, "-0000012"},
      {"e limit 1, model 8", 8, set(C::Memo54, "-12", C::Button8), "f01-0000012", "e1:-0000012##",
       210, C::Memo4, "-0000012"},
      {"e calibration, no drive", 0, set(C::Memo56, "1234", C::Button10), "f3+0001234",
       "e3:+0001234##", 210, C::Memo6, "+0001234"},
      {"e PCM position, model 8", 8, set(C::Memo144, "4711", C::Button80), "f16+0004711",
       "e16:+0004711##", 210, C::Memo151, "+0004711"},
      {"e PCM position, model 1 builds the only form", 1, set(C::Memo100, "5", C::Button52),
       "f10+0000005", "e10:+0000005##", 210, C::Memo96, "+0000005"},
      // g "Set" buttons
      {"g controller P, model 1", 1, set(C::Memo64, "120", C::Button18), "h0000120", "g0:00120##",
       220, C::Memo9, "00120"},
      {"g controller P, model 8", 8, set(C::Memo64, "120", C::Button18), "h00000120", "g0:00120##",
       220, C::Memo9, "00120"},
      {"g jog-2 offset, model 6 keeps it in 26", 6, set(C::Memo74, "250", C::Button45), "h2600250",
       "g26:00250##", 220, C::Memo29, "00250"},
      {"g jog-2 offset, model 1", 1, set(C::Memo74, "250", C::Button45), "h2700250", "g27:00250##",
       220, C::Memo29, "00250"},
      {"g jog-2 offset, model 8", 8, set(C::Memo74, "250", C::Button45), "h02700250", "g27:00250##",
       220, C::Memo29, "00250"},
      {"g node address, model 8 keeps 2 digits", 8, set(C::Memo62, "3", C::Button16), "h1400003",
       "g14:00003##", 220, C::Memo21, "00003"},
      {"g load trigger, model 8", 8, set(C::Memo160, "75", C::Button81), "h07000075", "g70:00075##",
       220, C::Memo155, "00075"},
      {"g PCM deceleration 7, model 8", 8, set(C::Memo147, "900", C::Button77), "h14600900",
       "g146:00900##", 220, C::Memo148, "00900"},
      // g choice lists
      {"g list bus baud rate, model 3", 3, choose(C::ComboBox6, 2), "h2500002", "g25:00002##", 220,
       C::Memo27, "00002"},
      {"g list bus baud rate, model 8", 8, choose(C::ComboBox6, 1), "h02500001", "g25:00001##", 220,
       C::Memo27, "00001"},
      {"g list divisor use, model 1", 1, choose(C::ComboBox5, 1), "h4400001", "g44:00001##", 220,
       C::Memo41, "00001"},
      {"g list divisor use, model 8 keeps it in 35", 8, choose(C::ComboBox5, 1), "h03500001",
       "g35:00001##", 220, C::Memo41, "00001"},
      {"g list protocol, model 8 keeps 2 digits", 8, choose(C::ComboBox7, 1), "h4000001",
       "g40:00001##", 220, C::Memo37, "00001"},
      {"g list mapped parameter, model 8", 8, choose(C::ComboBox35, 6), "h16000006", "g160:00006##",
       220, C::Memo165, "00006"},
      // g bit fields: any list of the group sends the whole group
      {"g input polarities, model 4",
       4,
       {{{C::ComboBox31, 1}, {C::ComboBox32, 0}, {C::ComboBox33, 1}, {C::ComboBox34, 0}},
        kNone,
        "",
        C::ComboBox32,
        0},
       "h5400005",
       "g54:00005##",
       220},
      {"g input polarities, model 8",
       8,
       {{{C::ComboBox31, 0}, {C::ComboBox32, 0}, {C::ComboBox33, 0}}, kNone, "", C::ComboBox34, 1},
       "h05400008",
       "g54:00008##",
       220},
      {"g service configuration, model 8",
       8,
       {{{C::ComboBox36, 1},
         {C::ComboBox37, 1},
         {C::ComboBox38, 1},
         {C::ComboBox39, 1},
         {C::ComboBox40, 1}},
        kNone,
        "",
        C::ComboBox41,
        1},
       "h06100063",
       "g61:00063##",
       220,
       C::Memo166,
       "00063"},
  });
}

// Typed text is taken as far as it reads as a number; what the field cannot hold is cut.
TEST(WriteHandlers, UnusualInputIsSentAsTheDriveCommandCanCarryIt) {
  runWriteCases({
      {"no number", 1, set(C::Memo56, "abc", C::Button10), "f3+0000000", "e3:+0000000##", 210},
      {"empty field", 1, set(C::Memo64, "", C::Button18), "h0000000", "g0:00000##", 220},
      {"blanks, sign, trailing text", 1, set(C::Memo56, "  -42mm", C::Button10), "f3-0000042",
       "e3:-0000042##", 210},
      // The entry fields take 8 (e) or 5 (g) characters: typed text past them is dropped,
      // and of the 8 characters of an e field the last 7 digits go out.
      {"e value of 9 digits typed: the field keeps 8, the last 7 of them go out", 8,
       set(C::Memo56, "123456789", C::Button10), "f03+2345678", "e3:+2345678##", 210},
      {"far beyond the field", 8, set(C::Memo100, "-99999999999999999999999999999", C::Button52),
       "f10-9999999", "e10:-9999999##", 210},
      {"g value of 6 digits typed: the field keeps 5", 1, set(C::Memo64, "123456", C::Button18),
       "h0012345", "g0:12345##", 220},
      {"negative g value loses its sign", 8, set(C::Memo161, "-250", C::Button82), "h07100250",
       "g71:00250##", 220},
      {"bit field with a list without a selection",
       4,
       {{{C::ComboBox31, -1}, {C::ComboBox32, 1}, {C::ComboBox33, -1}},
        kNone,
        "",
        C::ComboBox34,
        1},
       "h5400010",
       "g54:00010##",
       220},
  });
}

TEST(WriteHandlers, AListWithoutASelectionSendsNothing) {
  const struct {
    const char* name;
    int model;
    Change change;
  } cases[] = {
      // The CAN rate list takes typed text: what names no item leaves it without a selection.
      {"text typed into the CAN rate list", 2, {{}, C::ComboBox16, "500 kBaud"}},
      {"list without a selection", 1, choose(C::ComboBox6, -1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    f.k.link.modelCode = c.model;
    markStore(f.k.params);
    perform(f.window, c.change);
    EXPECT_EQ(commandText(f.k), "");
    EXPECT_TRUE(changedRows(f.k.params).empty());
    EXPECT_EQ(f.k.link.pendingRequest, kNoRequest);
  }
}

// A second change waits behind the first with its own command; neither replaces the other.
TEST(WriteHandlers, TwoChangesBeforeTheWriteWaitInOrder) {
  LinkFixture f(1);
  f.k.link.modelCode = 1;
  perform(f.window, set(C::Memo54, "5", C::Button8));
  perform(f.window, set(C::Memo64, "77", C::Button18));
  EXPECT_EQ(f.k.link.pendingRequest, LinkPhase::SendEWrite);
  EXPECT_EQ(std::string(f.k.link.pendingCommand.data()), "f1+0000005");
  ASSERT_EQ(f.k.link.waitingCount, 1);
  EXPECT_EQ(f.k.link.waitingRequests[0].request, LinkPhase::SendGWrite);
  EXPECT_EQ(std::string(f.k.link.waitingRequests[0].command.data()), "h0000077");
  // Both rows show their typed values until their family is read again.
  EXPECT_EQ(f.window.state(C::Memo4).caption, "+0000005");
  EXPECT_EQ(f.window.state(C::Memo9).caption, "00077");
}

// Ticks until the link is back in the poll with nothing pending.
bool settle(LinkFixture& f) {
  return f.tickUntil([&] {
    return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest;
  });
}

std::vector<std::string> writesHeard(const LinkFixture& f) {
  std::vector<std::string> writes;
  for (const std::string& text : f.drive.commandTexts())
    if (text[0] == 'f' || text[0] == 'h') writes.push_back(text);
  return writes;
}

TEST(WriteHandlers, AChangeReachesTheDriveAndTheReReadShowsIt) {
  const struct {
    int model;
    Change change;
    const char* write;
    bool eFamily;
    int number;
    const char* driveValue;
    C shown;
  } cases[] = {
      {1, set(C::Memo56, "1234", C::Button10), "f3+0001234", true, 3, "+0001234", C::Memo6},
      {8, set(C::Memo74, "250", C::Button45), "h02700250", false, 27, "00250", C::Memo29},
      {6, set(C::Memo74, "250", C::Button45), "h2600250", false, 26, "00250", C::Memo29},
      {8, choose(C::ComboBox6, 2), "h02500002", false, 25, "00002", C::Memo27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    LinkFixture f(c.model);
    ASSERT_TRUE(f.identify());
    ASSERT_TRUE(settle(f));
    f.drive.clearLog();
    perform(f.window, c.change);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.pendingRequest == kNoRequest; }));
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(writesHeard(f), std::vector<std::string>{c.write});
    EXPECT_EQ(c.eFamily ? f.drive.eParameter(c.number) : f.drive.gParameter(c.number),
              c.driveValue);
    EXPECT_EQ(f.window.state(c.shown).caption, c.driveValue);
  }
}

TEST(WriteHandlers, BothOfTwoChangesAreSentInOrder) {
  LinkFixture f(1);
  ASSERT_TRUE(f.identify());
  ASSERT_TRUE(settle(f));
  f.drive.clearLog();
  perform(f.window, set(C::Memo54, "5", C::Button8));
  perform(f.window, set(C::Memo55, "7", C::Button9));
  EXPECT_EQ(f.window.state(C::Memo4).caption, "+0000005");
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.pendingRequest == kNoRequest; }));
  ASSERT_TRUE(settle(f));
  EXPECT_EQ(writesHeard(f), (std::vector<std::string>{"f1+0000005", "f2+0000007"}));
  EXPECT_EQ(f.drive.eParameter(1), "+0000005");
  EXPECT_EQ(f.window.state(C::Memo4).caption, "+0000005");
  EXPECT_EQ(f.window.state(C::Memo5).caption, "+0000007");
}

}  // namespace
}  // namespace kinexa::test
