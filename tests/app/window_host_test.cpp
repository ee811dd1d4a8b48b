// The host every front end drives: start, Timer1's ticks on the core's schedule, and the close,
// on the simulated drive and the virtual clock.
#include "app/window_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app_fixture.h"
#include "state/control_ids.h"

namespace kinexa::test {
namespace {

using C = ControlId;

std::string statusLine(const WindowModel& w) {
  return w.panelText(C::StatusBar1, 1);
}

// What a front end's one-shot timer does: waits as long as the host says, then ticks.
void runTimerFor(AppFixture& f, WindowHost& host, std::int64_t ms) {
  const std::int64_t endUs = f.clock.nowUs() + ms * 1000;
  for (int wait = host.msUntilTick(); wait >= 0; wait = host.msUntilTick()) {
    const std::int64_t dueUs = f.clock.nowUs() + std::int64_t{wait} * 1000;
    if (dueUs > endUs) break;
    f.clock.sleepUntilUs(dueUs);
    host.tick();
  }
  f.clock.sleepUntilUs(endUs);
}

TEST(WindowHost, StartCoversADesktopWindowAndFollowsTimer1) {
  for (const bool desktop : {true, false}) {
    SCOPED_TRACE(desktop ? "desktop window" : "command line");
    AppFixture f(freshFolder("host-start"));
    WindowHost host(f.k);
    EXPECT_EQ(host.msUntilTick(), -1);  // nothing runs before the start
    host.tick();
    EXPECT_EQ(f.window.panelText(C::StatusBar1, 0), "");

    host.start({.desktopWindow = desktop, .startFile = {}});
    EXPECT_EQ(f.window.covered(), desktop);
    EXPECT_EQ(f.window.hasFocus(C::Button53), desktop);
    // Timer1 runs at 100 ms from the window's creation on.
    EXPECT_EQ(host.msUntilTick(), 100);
    f.clock.sleepMs(40);
    EXPECT_EQ(host.msUntilTick(), 60);
    f.clock.sleepMs(60);
    host.tick();
    EXPECT_EQ(f.window.panelText(C::StatusBar1, 0), "  Seaching... 9600 Baud");
    EXPECT_EQ(host.msUntilTick(), 100);
  }
}

TEST(WindowHost, TheTimerSwitchedOffByTheOperatorIsFollowedAfterTheAction) {
  AppFixture f(freshFolder("host-timer"));
  WindowHost host(f.k);
  host.start({.desktopWindow = false, .startFile = {}});
  // An operator action that stops the timer (as the program's handlers may): nothing is due.
  f.window.setTimer(C::Timer1, false, 100);
  host.afterOperatorAction();
  EXPECT_EQ(host.msUntilTick(), -1);
  f.window.setTimer(C::Timer1, true, 250);
  host.afterOperatorAction();
  EXPECT_EQ(host.msUntilTick(), 250);
}

// A clock whose waits can run a hook, as a dialog's event loop inside a tick would let the
// front end's timer fire.
class HookClock final : public Clock {
 public:
  std::int64_t nowMs() override { return hooked(), inner_.nowMs(); }
  std::int64_t nowUs() override { return hooked(), inner_.nowUs(); }
  void sleepMs(std::int64_t ms) override { hooked(), inner_.sleepMs(ms); }
  void sleepUntilUs(std::int64_t us) override { hooked(), inner_.sleepUntilUs(us); }
  std::function<void()> hook;
  int calls = 0;

 private:
  void hooked() {
    ++calls;
    if (!hook) return;
    std::function<void()> once = std::move(hook);
    hook = nullptr;
    once();
  }
  VirtualClock inner_;
};

TEST(WindowHost, ATickCalledFromInsideATickRunsNothing) {
  HookClock clock;
  sim::SimulatedDrive drive(1);
  sim::SimSerialDevice device(clock, drive, "sim");
  WindowModel window(windowDesign());
  Kinexa k(device, clock, window);
  k.port.comDevices[0] = "sim";
  k.settingsPath = freshFolder("host-nested") + "/vtkx.ini";
  WindowHost host(k);
  host.start({.desktopWindow = true, .startFile = {}});
  clock.sleepUntilUs(clock.nowUs() + host.msUntilTick() * 1000);
  int callsInNestedTick = -1;
  clock.hook = [&] {
    const int before = clock.calls;
    host.tick();
    callsInNestedTick = clock.calls - before;
  };
  host.tick();
  EXPECT_EQ(callsInNestedTick, 0);  // the nested tick neither read the clock nor ran a step
  EXPECT_EQ(host.msUntilTick(), 100);
}

TEST(WindowHost, AWrongSizedStartFileIsSaidOnceTheStartPanelIsGone) {
  const std::string folder = freshFolder("host-start-file");
  const std::string file = folder + "/short.par";
  writeBytes(file, std::vector<std::uint8_t>(10, 0));
  AppFixture f(folder);
  WindowHost host(f.k);
  host.start({.desktopWindow = true, .startFile = file});
  EXPECT_FALSE(host.startFileShown());
  const std::string note = statusLine(f.window);
  ASSERT_NE(note.find("short.par"), std::string::npos) << note;
  ASSERT_NE(note.find("10"), std::string::npos) << note;

  // Behind the panel the drive is found and its identity line takes the status bar.
  runTimerFor(f, host, 3000);
  ASSERT_EQ(f.k.link.modelCode, 1);
  EXPECT_NE(statusLine(f.window), note);

  // The operator dismisses the panel: the file's message is what the status bar says, and it
  // stays for a message's time whatever the poll shows meanwhile.
  f.window.click(C::Button53);
  host.afterOperatorAction();
  EXPECT_EQ(statusLine(f.window), note);
  runTimerFor(f, host, kMessageShownUs / 1000 - 200);
  EXPECT_EQ(statusLine(f.window), note);
  runTimerFor(f, host, 1000);
  EXPECT_NE(statusLine(f.window), note);
}

TEST(WindowHost, TheStartFileMessageGivesWayToTheOperatorsNextAction) {
  const std::string folder = freshFolder("host-start-file-action");
  const std::string file = folder + "/short.par";
  writeBytes(file, std::vector<std::uint8_t>(10, 0));
  AppFixture f(folder);
  WindowHost host(f.k);
  // No start panel (kinexa-cli, a picture of the window): the message is kept from the start.
  host.start({.desktopWindow = false, .startFile = file});
  const std::string note = statusLine(f.window);
  runTimerFor(f, host, 1500);
  ASSERT_EQ(f.k.link.modelCode, 1);
  EXPECT_EQ(statusLine(f.window), note);
  // What the program says meanwhile gives way to it at the next tick ...
  showMessage(f.k, "  something else");
  runTimerFor(f, host, 100);
  EXPECT_EQ(statusLine(f.window), note);
  // ... until the operator acts: from then on the status line is the program's as always.
  f.window.choose(C::PageControl1, 0);
  host.afterOperatorAction();
  showMessage(f.k, "  something else");
  runTimerFor(f, host, 100);
  EXPECT_EQ(statusLine(f.window), "  something else");
}

TEST(WindowHost, CloseSavesOnceAndSaysTheResultOnce) {
  const std::string folder = freshFolder("host-close");
  AppFixture f(folder);
  WindowHost host(f.k);
  host.start({.desktopWindow = true, .startFile = {}});
  runTimerFor(f, host, 1000);
  const Status& closed = host.close();
  EXPECT_TRUE(closed.ok()) << closed.text;
  EXPECT_TRUE(host.closed());
  EXPECT_EQ(host.closingMessage(), "");
  ASSERT_TRUE(std::filesystem::exists(f.k.settingsPath));
  EXPECT_EQ(f.k.port.portOpen, 0);

  // A second close (the window's close after a signal's) saves nothing again.
  std::filesystem::remove(f.k.settingsPath);
  EXPECT_TRUE(host.close().ok());
  EXPECT_FALSE(std::filesystem::exists(f.k.settingsPath));
  // Nothing runs after the close.
  EXPECT_EQ(host.msUntilTick(), -1);
  const std::string before = f.window.panelText(C::StatusBar1, 0);
  host.tick();
  host.afterOperatorAction();
  EXPECT_EQ(host.msUntilTick(), -1);
  EXPECT_EQ(f.window.panelText(C::StatusBar1, 0), before);
}

TEST(WindowHost, TheClosingMessageSaysOnlyASaveThatFailed) {
  const std::string folder = freshFolder("host-close-message");
  writeBytes(folder + "/file", {1, 2, 3});
  const struct {
    const char* name;
    std::string settingsPath;
    bool fails;
  } cases[] = {
      {"a settings file that can be written", folder + "/vtkx.ini", false},
      {"no settings file named", "", false},
      {"a folder that is a file", folder + "/file/vtkx.ini", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppFixture f(folder);
    f.k.settingsPath = c.settingsPath;
    WindowHost host(f.k);
    host.start({.desktopWindow = true, .startFile = {}});
    const Status first = host.close();
    EXPECT_EQ(first.ok(), !c.fails) << first.text;
    const std::string message = host.closingMessage();
    if (!c.fails) {
      EXPECT_EQ(message, "");
      continue;
    }
    EXPECT_EQ(message.rfind("cannot save the settings to " + c.settingsPath + ": ", 0), 0u)
        << message;
    EXPECT_GT(message.size(), ("cannot save the settings to " + c.settingsPath + ": ").size());
    // Asked again, the same words: the close ran once.
    EXPECT_EQ(host.close().text, first.text);
    EXPECT_EQ(host.closingMessage(), message);
  }
}

}  // namespace
}  // namespace kinexa::test
