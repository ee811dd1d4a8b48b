// The operator's actions through the core's interface and through the window model: the
// same records, the same controls, the same bytes to the drive. And the values the logic
// uses come from the records, whatever a control's caption was changed to behind its back.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>

#include "app/operator_actions.h"
#include "diag/diagnosis_reads.h"
#include "diag/diagnostic_values.h"
#include "link/link_fixture.h"
#include "params/parameter_list.h"
#include "params/store.h"
#include "report/service_report.h"

namespace kinexa::test {
namespace {

using C = ControlId;

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += (all.empty() ? "" : " ") + text;
  return all;
}

// What one way of doing an action left: the record, the control, and the drive's commands
// until the link is back in the poll with nothing waiting.
struct Outcome {
  std::string record;
  std::string caption;
  int itemIndex = -1;
  std::string sent;
  bool operator==(const Outcome&) const = default;
};

struct ActionCase {
  const char* name;
  int model;
  std::function<void(Kinexa&)> viaInterface;
  std::function<void(WindowModel&)> viaWindow;
  std::function<std::string(const Kinexa&)> record;
  C shown;                 // the control that shows the value
  const char* wantRecord;  // the record afterwards
  const char* wantSent;    // a command the drive must have received ("" for none)
};

Outcome run(const ActionCase& c, bool viaInterface) {
  LinkFixture f(c.model);
  EXPECT_TRUE(f.settle());
  dismissStartPanel(f.k);
  f.drive.clearLog();
  if (viaInterface)
    c.viaInterface(f.k);
  else
    c.viaWindow(f.window);
  EXPECT_TRUE(f.tickUntil(
      [&] {
        return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest;
      },
      200));
  runNextTick(f.k, f.schedule);  // one whole poll tick after the request
  return {c.record(f.k), f.window.state(c.shown).caption, f.window.state(c.shown).itemIndex,
          joined(f.drive.commandTexts())};
}

TEST(OperatorActions, TheInterfaceAndTheWindowDoTheSame) {
  const ActionCase cases[] = {
      {"set-point", 1, [](Kinexa& k) { setSetPoint(k, "-1500"); },
       [](WindowModel& w) {
         w.typeText(C::Memo52, "-1500");
         w.click(C::Button2);
       },
       [](const Kinexa& k) { return std::string(k.input.setPointText); }, C::Memo52, "-1500",
       "f0-0001500"},
      {"set-point, model 8", 8, [](Kinexa& k) { setSetPoint(k, "42"); },
       [](WindowModel& w) {
         w.typeText(C::Memo52, "42");
         w.click(C::Button2);
       },
       [](const Kinexa& k) { return std::string(k.input.setPointText); }, C::Memo52, "42",
       "f00+0000042"},
      {"e-parameter", 1, [](Kinexa& k) { setParameter(k, Family::E, 3, 1234); },
       [](WindowModel& w) {
         w.typeText(C::Memo56, "1234");
         w.click(C::Button10);
       },
       [](const Kinexa& k) { return std::string(k.input.eEntries[3]); }, C::Memo56, "1234",
       "f3+0001234"},
      {"g-parameter", 1, [](Kinexa& k) { setParameter(k, Family::G, 9, 250); },
       [](WindowModel& w) {
         w.typeText(C::Memo65, "250");
         w.click(C::Button19);
       },
       [](const Kinexa& k) { return std::string(k.input.gEntries[9]); }, C::Memo65, "250",
       "h0900250"},
      {"g-parameter list", 1, [](Kinexa& k) { setParameter(k, Family::G, 31, 1); },
       [](WindowModel& w) { w.choose(C::ComboBox3, 1); },
       [](const Kinexa& k) { return std::string(rowText(k.params, Family::G, 31)); }, C::ComboBox3,
       "00001", "h3100001"},
      {"drive mode", 1, [](Kinexa& k) { chooseMode(k, ModeGroup::DriveMode, 1); },
       [](WindowModel& w) { w.choose(C::RadioGroup1, 1); },
       [](const Kinexa& k) { return std::to_string(k.input.driveMode); }, C::RadioGroup1, "1",
       "x1"},
      {"direction", 1, [](Kinexa& k) { chooseMode(k, ModeGroup::Direction, 1); },
       [](WindowModel& w) { w.choose(C::RadioGroup3, 1); },
       [](const Kinexa& k) { return std::to_string(k.input.direction); }, C::RadioGroup3, "1",
       "t1"},
      {"positioning type", 1, [](Kinexa& k) { chooseMode(k, ModeGroup::PositioningType, 2); },
       [](WindowModel& w) { w.choose(C::RadioGroup2, 2); },
       [](const Kinexa& k) { return std::to_string(k.input.positioningType); }, C::RadioGroup2, "2",
       "L2"},
      {"reset failure", 1, [](Kinexa& k) { pressButton(k, LinkPhase::ResetFailure); },
       [](WindowModel& w) { w.click(C::Button33); },
       [](const Kinexa& k) { return std::to_string(k.link.pendingRequest == kNoRequest); },
       C::Button33, "1", "S11103"},
      {"cycle position", 1, [](Kinexa& k) { setCyclePositionText(k, 2, "-250"); },
       [](WindowModel& w) {
         w.typeText(C::Memo75, "-250");
         w.click(C::Button47);
       },
       [](const Kinexa& k) { return std::to_string(k.settings.cyclePositions[1]); }, C::Memo53,
       "-250", ""},
      {"cycle delay", 1, [](Kinexa& k) { chooseCycleDelayItem(k, 3, 2); },
       [](WindowModel& w) { w.choose(C::ComboBox22, 2); },
       [](const Kinexa& k) { return std::to_string(k.settings.cycleDelayIndices[2]); },
       C::ComboBox22, "2", ""},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome interface = run(c, true);
    const Outcome window = run(c, false);
    EXPECT_EQ(interface, window) << interface.sent << " | " << window.sent;
    EXPECT_EQ(interface.record, c.wantRecord);
    if (c.wantSent[0] != '\0') {
      EXPECT_NE(interface.sent.find(c.wantSent), std::string::npos) << interface.sent;
    }
  }
}

// A bit field set through the interface: the drive hears one write of the whole value (or
// nothing), never the values on the way; a bit the window does not offer on the drive is
// refused and named.
TEST(OperatorActions, ABitFieldIsSetInOneWriteOfTheWholeValue) {
  using O = BitFieldChange::Outcome;
  const struct {
    const char* name;
    int model;
    const char* bus;  // the QM18's field bus; "" for the drive's own
    int number;
    int held;  // what the drive holds before
    long value;
    O outcome;
    int bit;
    const char* sent;  // the one write the drive hears ("" for none)
  } cases[] = {
      {"QM14 polarity 1 to 2", 4, "", 54, 1, 2, O::Left, -1, "h5400002"},
      {"QM14 polarity 0 to 15", 4, "", 54, 0, 15, O::Left, -1, "h5400015"},
      {"QM18 EPN 63 to 5", 8, "EPN", 61, 63, 5, O::Left, -1, "h06100005"},
      {"QM18 EPN held", 8, "EPN", 61, 63, 63, O::Left, -1, "h06100063"},
      {"QM18 EIP clears bit 5", 8, "EIP", 61, 63, 5, O::BitLocked, 5, ""},
      {"QM18 EIP sets bit 5", 8, "EIP", 61, 5, 37, O::BitLocked, 5, ""},
      {"QM18 EIP keeps bit 5", 8, "EIP", 61, 63, 37, O::Left, -1, "h06100037"},
      {"QM18 other bus", 8, "", 61, 63, 5, O::NoControl, -1, ""},
      {"QM11 has no polarity", 1, "", 54, 0, 5, O::NoControl, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    if (c.bus[0] != '\0') f.drive.setBusType(c.bus);
    f.drive.setGParameter(c.number, c.held);
    ASSERT_TRUE(f.settle());
    dismissStartPanel(f.k);
    f.drive.clearLog();
    const BitFieldChange change = setBitField(f.k, c.number, c.value);
    EXPECT_EQ(change.outcome, c.outcome);
    EXPECT_EQ(change.bit, c.bit);
    if (c.outcome != O::NoControl) {
      EXPECT_EQ(change.held, c.held);
    }
    ASSERT_TRUE(f.tickUntil(
        [&] {
          return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest;
        },
        200));
    runNextTick(f.k, f.schedule);
    std::vector<std::string> writes;
    for (const std::string& command : f.drive.commandTexts())
      if (command[0] == 'h') writes.push_back(command);
    if (c.sent[0] == '\0') {
      EXPECT_TRUE(writes.empty()) << joined(writes);
      EXPECT_EQ(rowValue(f.k.params, Family::G, c.number), c.held);
    } else {
      EXPECT_EQ(writes, std::vector<std::string>{c.sent});
      EXPECT_EQ(rowValue(f.k.params, Family::G, c.number), c.value);
    }
  }
}

TEST(OperatorActions, PagesAndPanelAreShownAsTheOperatorShowsThem) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  EXPECT_TRUE(f.window.state(C::Panel1).visible);
  EXPECT_TRUE(dismissStartPanel(f.k));
  EXPECT_FALSE(f.window.state(C::Panel1).visible);
  EXPECT_EQ(f.k.input.page, MainPage::Positioning);
  EXPECT_TRUE(showPage(f.k, MainPage::Diagnosis));
  EXPECT_EQ(f.window.state(C::PageControl1).itemIndex, kDiagnosisPageIndex);
  EXPECT_EQ(f.k.input.page, MainPage::Diagnosis);
  EXPECT_TRUE(diagnosisPageShown(f.k));
  // The terminal hides every other tab: the page stays the diagnosis page, now at index 0,
  // and the poll's diagnosis reads rest while the terminal has the line.
  pressTerminalButton(f.k);
  EXPECT_EQ(f.window.state(C::PageControl1).itemIndex, 0);
  EXPECT_EQ(f.k.input.page, MainPage::Diagnosis);
  EXPECT_FALSE(diagnosisPageShown(f.k));
  pressTerminalButton(f.k);
  EXPECT_TRUE(diagnosisPageShown(f.k));
  EXPECT_TRUE(showPage(f.k, MainPage::Cycle));
  EXPECT_EQ(f.window.state(C::PageControl1).itemIndex, 4);
  EXPECT_EQ(f.k.input.page, MainPage::Cycle);
  // A hidden tab is no page to show; the notebook stays where it was.
  f.window.setTabVisible(C::TabSheet3, false);
  EXPECT_FALSE(showPage(f.k, MainPage::Diagrams));
  EXPECT_TRUE(showPage(f.k, MainPage::Settings));
  EXPECT_EQ(f.window.state(C::PageControl1).itemIndex, 4);  // the tabs shown before it
}

// Captions changed by the program behind the logic's back: what goes to the drive, the
// cycle positions and the report still come from what the operator entered and the drive
// sent.
TEST(OperatorActions, TheLogicTakesValuesFromTheRecordsNotFromCaptions) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  dismissStartPanel(f.k);
  WindowModel& w = f.window;

  // The set-point and a parameter: typed, then their fields written over.
  w.typeText(C::Memo52, "2500");
  w.setCaption(C::Memo52, "garbage 777");
  w.click(C::Button2);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::SendSetPoint; }, 20));
  EXPECT_EQ(f.tickCommands(), "f0+0002500");
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 20));

  w.typeText(C::Memo56, "1234");
  w.setCaption(C::Memo56, "-99");
  w.click(C::Button10);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::SendEWrite; }, 20));
  EXPECT_EQ(f.tickCommands(), "f3+0001234");
  ASSERT_TRUE(f.tickUntil(
      [&] {
        return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest;
      },
      200));

  // The cycle rows: a typed position written over, a delay list's text written over.
  w.typeText(C::Memo51, "300");
  w.setCaption(C::Memo51, "7");
  w.click(C::Button46);
  EXPECT_EQ(f.k.settings.cyclePositions[0], 300);
  w.typeText(C::Memo75, "-200");
  w.click(C::Button47);
  w.setCaption(C::ComboBox20, "60 s");
  w.setCaption(C::Memo89, "garbage");
  // The program runs to the positions kept and shows its progress from its records.
  switchCycleProgram(f.k, true);
  EXPECT_TRUE(f.k.input.cycleSwitchedOn);
  EXPECT_TRUE(w.state(C::CheckBox1).checked);
  pressButton(f.k, LinkPhase::Start);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 1; }, 50));
  EXPECT_EQ(std::string(f.k.params.targetReadBack.data(), 8), "+0000300");
  EXPECT_EQ(w.state(C::Memo89).caption, " --> POS 1");
  ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 4; }, 400));
  EXPECT_EQ(std::string(f.k.params.targetReadBack.data(), 8), "-0000200");
  EXPECT_EQ(f.k.cycle.stopReason, CycleStop::None);
  pressButton(f.k, LinkPhase::Stop);
  ASSERT_TRUE(f.tickUntil(
      [&] {
        return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest;
      },
      200));
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
}

// The German report writes the page's decimal point as a comma.
std::string withPoint(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

std::string trimmedCaption(const WindowModel& w, ControlId id) {
  std::string shown = w.state(id).caption;
  shown.erase(0, shown.find_first_not_of(' '));
  shown.erase(shown.find_last_not_of(' ') + 1);
  return shown;
}

// While the drive moves, the poll writes its readings over the diagnosis page's values: the
// records follow each of them, so the report says what the page shows.
TEST(OperatorActions, TheDiagnosticRecordsFollowTheReadingsOfAMovingDrive) {
  for (int model = 1; model <= 8; ++model) {
    SCOPED_TRACE(model);
    LinkFixture f(model);
    ASSERT_TRUE(f.settle());
    dismissStartPanel(f.k);
    showPage(f.k, MainPage::Diagnosis);
    ASSERT_TRUE(f.drive.setEParameter(0, 30000));  // a long move
    pressButton(f.k, LinkPhase::Start);
    int checked = 0;
    for (int tick = 0; tick < 120; ++tick) {
      runNextTick(f.k, f.schedule);
      if (f.k.live.driveMoving == 0) continue;
      const ServiceReport report = buildServiceReport(f.k, {"2026-12-16 06:00", {}});
      const ReportSection* diagnostics = findSection(report, ReportSectionKind::Diagnostics);
      ASSERT_NE(diagnostics, nullptr);
      const std::vector<ControlId> fields = diagnosticReadOutFields(f.k);
      ASSERT_EQ(diagnostics->rows.size(), fields.size());
      for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(withPoint(diagnostics->rows[i][1]), trimmedCaption(f.window, fields[i])) << tick;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

// The report and the parameter list of a visited drive, before and after every caption of
// the pages was written over: the same values, from the store, the link and the readings.
TEST(OperatorActions, TheReportAndTheParameterListIgnoreCaptions) {
  for (int model = 1; model <= 8; ++model) {
    SCOPED_TRACE(model);
    LinkFixture f(model);
    ASSERT_TRUE(f.settle());
    dismissStartPanel(f.k);
    showPage(f.k, MainPage::Diagnosis);
    bool failureRead = false;
    ASSERT_TRUE(f.tickUntil(
        [&] {
          const LinkPhase phase = f.k.link.linkPhase;
          if (phase == LinkPhase::ReadFailureCodes || phase == LinkPhase::ReadFailureLetters)
            failureRead = true;
          return failureRead && phase == LinkPhase::Poll;
        },
        600));
    const ServiceReport before = buildServiceReport(f.k, {"2026-12-16 06:00", {}});
    const ReportSection* diagnostics = findSection(before, ReportSectionKind::Diagnostics);
    ASSERT_NE(diagnostics, nullptr);
    // The records give what the fields show.
    const std::vector<ControlId> fields = diagnosticReadOutFields(f.k);
    ASSERT_EQ(diagnostics->rows.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(withPoint(diagnostics->rows[i][1]), trimmedCaption(f.window, fields[i])) << i;
    }
    const std::vector<ParameterLine> lines = driveParameterLines(f.k, 0);

    for (int id = 0; id < kControlCount; ++id) {
      const auto control = static_cast<ControlId>(id);
      const ControlKind kind = f.window.spec(control).kind;
      if (kind == ControlKind::Memo || kind == ControlKind::Label || kind == ControlKind::Edit)
        f.window.setCaption(control, "garbage");
    }
    const ServiceReport after = buildServiceReport(f.k, {"2026-12-16 06:00", {}});
    ASSERT_EQ(after.sections.size(), before.sections.size());
    for (std::size_t s = 0; s < before.sections.size(); ++s)
      EXPECT_EQ(after.sections[s].rows, before.sections[s].rows) << before.sections[s].title;
    const std::vector<ParameterLine> linesAfter = driveParameterLines(f.k, 0);
    ASSERT_EQ(linesAfter.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(linesAfter[i].value, lines[i].value);
  }
}

}  // namespace
}  // namespace kinexa::test
