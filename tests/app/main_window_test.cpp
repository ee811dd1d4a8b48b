#include "app/main_window.h"
#include "kinexa_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "kinexa_version.h"
#include "state/link_phase.h"

namespace kinexa::test {
namespace {

using C = ControlId;

struct ScriptedDialogs final : Dialogs {
  bool printerSetup() override {
    ++setups;
    return confirm;
  }
  void printWindow() override { ++prints; }
  std::string saveFileName(const FileDialogSpec&) override { return {}; }
  std::string openFileName(const FileDialogSpec&) override { return {}; }
  bool confirmWarning(const std::string&) override { return false; }
  bool confirm = false;
  int setups = 0;
  int prints = 0;
};

TEST(MainWindow, CreationPreparesTheWindowAndShowsTheStartPanel) {
  AppFixture f(freshFolder("window"));
  f.start();
  const WindowModel& w = f.window;
  EXPECT_TRUE(w.state(C::Timer1).enabled);
  EXPECT_EQ(w.state(C::Timer1).interval, 100);
  EXPECT_EQ(w.state(C::PageControl1).itemIndex, 0);
  EXPECT_EQ(w.state(C::Form1).caption, "      Ventaro   Kinexa  V " KINEXA_VERSION "  ");
  for (C picture : {C::Image4, C::Image5, C::Image6, C::Image7, C::Image8, C::Image9, C::Image12})
    EXPECT_EQ(w.state(picture).geometry.left, w.state(C::Image3).geometry.left);
  for (C memo : {C::Memo51, C::Memo52, C::Memo54, C::Memo75, C::Memo79, C::Memo100, C::Memo147,
                 C::Memo164, C::Memo168})
    EXPECT_EQ(w.state(memo).caption, "0");
  EXPECT_EQ(w.state(C::Label100).geometry.top, 32);
  EXPECT_EQ(w.state(C::Label102).geometry.top, 80);
  EXPECT_EQ(w.state(C::Label53).geometry.top, 104);
  EXPECT_EQ(w.state(C::Label65).geometry.top, 392);
  EXPECT_FALSE(w.state(C::Label118).caption.empty());
  EXPECT_FALSE(w.state(C::Label119).caption.empty());

  // The start panel covers the client area; the link searches behind it.
  EXPECT_TRUE(w.state(C::Panel1).visible);
  EXPECT_EQ(w.state(C::Panel1).geometry.width, w.state(C::Form1).geometry.width);
  runTicks(f.k, 1);
  EXPECT_EQ(w.panelText(C::StatusBar1, 0), "  Seaching... 9600 Baud");
  f.window.click(C::Button53);
  EXPECT_FALSE(w.state(C::Panel1).visible);
}

TEST(MainWindow, PrintButtonsPrintOnlyWhenTheSetUpIsConfirmed) {
  AppFixture f(freshFolder("window"));
  ScriptedDialogs dialogs;
  f.k.dialogs = &dialogs;
  f.start();
  f.window.click(C::Button53);
  const C buttons[] = {C::BitBtn1, C::BitBtn2, C::BitBtn3, C::BitBtn4, C::BitBtn5, C::BitBtn6};
  for (C button : buttons) f.window.click(button);
  EXPECT_EQ(dialogs.setups, 6);
  EXPECT_EQ(dialogs.prints, 0);
  dialogs.confirm = true;
  for (C button : buttons) f.window.click(button);
  EXPECT_EQ(dialogs.prints, 6);
}

TEST(MainWindow, CloseDuringThePollClosesThePortAndSavesTheSettings) {
  const std::string folder = freshFolder("window");
  AppFixture f(folder);
  f.start();
  runTicks(f.k, 40);
  ASSERT_EQ(f.k.port.portOpen, 1);
  EXPECT_TRUE(closeMainWindow(f.k).ok());
  EXPECT_EQ(f.k.port.portOpen, 0);
  EXPECT_EQ(readBytes(folder + "/vtkx.ini").size(), 150u);
}

// No settings file named (kinexa-cli names none) is nothing that failed at the close; the
// port is let go all the same.
TEST(MainWindow, CloseWithNoSettingsFileNamedSaysNothing) {
  AppFixture f(freshFolder("window-close"));
  f.k.settingsPath.clear();
  f.start();
  runTicks(f.k, 40);
  ASSERT_EQ(f.k.port.portOpen, 1);
  const Status closed = closeMainWindow(f.k);
  EXPECT_TRUE(closed.ok()) << closed.text;
  EXPECT_EQ(f.k.settingsError, "");
  EXPECT_EQ(f.k.port.portOpen, 0);
}

// Runs ticks until the drive is polled, and a second on, past the poll's first showing of the
// drive's modes; false when it never is.
bool untilPolled(AppFixture& f) {
  for (int i = 0; i < 400 && f.k.link.linkPhase != LinkPhase::Poll; ++i) runTicks(f.k, 1);
  runTicks(f.k, 10);
  return f.k.link.linkPhase == LinkPhase::Poll;
}

std::vector<std::string> heardBesidesThePoll(const sim::SimulatedDrive& drive) {
  std::vector<std::string> others;
  for (const sim::CommandRecord& record : drive.commandLog())
    if (record.text != "z" && record.text != "r" && record.text != "q" && record.text != "v" &&
        record.text != "b04" && record.text != "b02")
      others.push_back(record.text);
  return others;
}

int jogBytes(const sim::SimulatedDrive& drive) {
  int count = 0;
  for (const sim::CommandRecord& record : drive.commandLog()) count += record.text == "," ? 1 : 0;
  return count;
}

// The start panel of a window on a screen keeps every operator action from the controls
// behind it: Start, Stop, the modes, the set-point, the jog and the print buttons send and
// print nothing; "OK" lets the operator in.
TEST(MainWindow, TheStartPanelKeepsEveryActionFromTheControlsBehindIt) {
  AppFixture f(freshFolder("window"));
  ScriptedDialogs dialogs;
  f.k.dialogs = &dialogs;
  f.start();
  coverWithStartPanel(f.window);
  ASSERT_TRUE(untilPolled(f));
  f.drive.clearLog();
  for (C button : {C::Button3, C::Button4, C::Button5, C::Button32, C::Button2, C::BitBtn1})
    f.window.click(button);
  f.window.mouseDown(C::Button7);
  f.window.choose(C::RadioGroup1, 1);
  f.window.choose(C::RadioGroup2, 2);
  f.window.choose(C::RadioGroup3, 1);
  f.window.typeText(C::Memo52, "1500");
  f.window.click(C::Button2);
  runTicks(f.k, 10);
  EXPECT_EQ(heardBesidesThePoll(f.drive), std::vector<std::string>{});
  EXPECT_EQ(dialogs.setups, 0);
  EXPECT_EQ(f.k.live.jogPlusHeld, 0);

  f.window.click(C::Button53);
  EXPECT_FALSE(f.window.covered());
  f.window.click(C::Button5);
  runTicks(f.k, 3);
  EXPECT_EQ(heardBesidesThePoll(f.drive), std::vector<std::string>{"n"});
}

// A lost link ends a held jog: back on the link, the drive hears no jog byte until the
// operator presses again.
TEST(MainWindow, ALostLinkEndsAHeldJog) {
  AppFixture f(freshFolder("window"));
  f.start();
  f.window.click(C::Button53);
  ASSERT_TRUE(untilPolled(f));
  f.window.mouseDown(C::Button7);
  f.drive.clearLog();
  runTicks(f.k, 3);
  ASSERT_EQ(jogBytes(f.drive), 3);

  f.drive.setFault(sim::Fault::Silent);
  for (int i = 0; i < 20 && f.k.link.linkPhase == LinkPhase::Poll; ++i) runTicks(f.k, 1);
  runTicks(f.k, 1);  // the search starts
  EXPECT_EQ(f.k.live.jogPlusHeld, 0);
  EXPECT_FALSE(f.window.holds(C::Button7));
  f.drive.setFault(sim::Fault::None);
  ASSERT_TRUE(untilPolled(f));
  f.drive.clearLog();
  runTicks(f.k, 5);
  EXPECT_EQ(jogBytes(f.drive), 0);
  f.window.mouseDown(C::Button7);
  runTicks(f.k, 2);
  EXPECT_EQ(jogBytes(f.drive), 2);
}

}  // namespace
}  // namespace kinexa::test
