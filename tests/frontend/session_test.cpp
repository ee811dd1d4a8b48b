// What a front end sets up from its options: here the simulated drive of --simulate.
#include "frontend/session.h"

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/window_host.h"
#include "files/files_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include "platform/child_process.h"
#endif

namespace kinexa::frontend {
namespace {

TEST(Session, SimulateSetsUpTheDriveWithItsRateAndBus) {
  const struct {
    const char* simulate;
    int model;
    int baud;
    const char* bus;
  } cases[] = {
      {"QM11", 1, 9600, "RS485"},
      {"QM18@57600", 8, 57600, "PROFINET"},
      {"QM18@57600/EIP", 8, 57600, "EIP"},
      {"QM18/EPN", 8, 9600, "EPN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.simulate);
    Options options;
    options.simulate = c.simulate;
    Session session;
    const Status opened = openSession(options, session);
    ASSERT_TRUE(opened.ok()) << opened.text;
    ASSERT_NE(session.drive, nullptr);
    EXPECT_EQ(session.drive->modelCode(), c.model);
    EXPECT_EQ(session.drive->baudRate(), c.baud);
    EXPECT_EQ(session.drive->busType(), c.bus);
    EXPECT_EQ(session.k->port.comDevices[0], "simulated " + sim::modelName(c.model));
    EXPECT_EQ(session.k->port.simulatedDrive, sim::modelName(c.model));
  }
}

TEST(Session, SimulateRefusesABusOnAnotherModel) {
  for (const char* simulate : {"QM11/EIP", "QM18/CANopen", "QM18@4800"}) {
    SCOPED_TRACE(simulate);
    Options options;
    options.simulate = simulate;
    Session session;
    const Status opened = openSession(options, session);
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(opened.text,
              "--simulate wants MODEL[@BAUD][/BUS], e.g. QM11, QM18@57600 or QM18@57600/EIP "
              "(BUS: EIP or EPN, on a QM18 only)");
  }
}

#ifndef _WIN32  // the file size limit and its signal are POSIX's
// Both programs set up through openSession: from there a full disk (here the file size limit)
// fails a write instead of ending the program, and the log says so.
TEST(Session, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
  const std::string log = ::testing::TempDir() + "session-" + std::to_string(::getpid()) + ".log";
  std::remove(log.c_str());
  const auto result = test::runInChild(20, [&] {
    Options options;
    options.simulate = "QM11";
    options.logFile = log;
    Session session;
    if (Status opened = openSession(options, session); !opened.ok()) return opened.text;
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    session.logger->open("simulated QM11", LineSettings{});
    // The window's status bar says it as well as stderr.
    return std::string(session.logger->logFailed() ? "log failed|" : "log written|") +
           session.k->window.panelText(ControlId::StatusBar1, 1);
  });
  ASSERT_TRUE(result.has_value()) << "the file size limit ended the program";
  EXPECT_EQ(result->rfind("log failed|  Das Kommunikationsprotokoll kann nicht geschrieben", 0), 0u)
      << *result;
  std::remove(log.c_str());
}
#endif

// The window's options: an empty value is refused, not taken for an option not given, and
// what is shown of a value is escaped.
TEST(Options, EmptyValuesAreRefusedAndShownValuesEscaped) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--simulate", ""}, "--simulate needs a value, not an empty text"},
      {{"--log", ""}, "--log needs a value, not an empty text"},
      {{"--com", "x\n=y"}, "--com wants N=PATH with N from 1 to 9, not \"x\\n=y\""},
      {{"--bad\x1b[2J"}, "unknown option --bad\\x1b[2J"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"kinexa"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    Options options;
    const Status parsed = parseOptions(static_cast<int>(argv.size()), argv.data(), false, options);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.text, c.error);
  }
}

// The desktop program refuses at its start a --com it could only search for ever: an address
// of another scheme, a path that is no serial device. A device not plugged in yet is searched.
TEST(Options, TheDesktopProgramRefusesAPortItCannotSearch) {
  const struct {
    int com;
    const char* path;
    const char* error;  // empty: taken
  } cases[] = {
      {1, "telnet://127.0.0.1:23",
       "--com 1=telnet://127.0.0.1:23: unknown address scheme \"telnet\" (network ports are "
       "rfc2217://HOST:PORT or tcp://HOST:PORT)"},
      {1, "rfc2217://127.0.0.1:4001", ""},
      {1, "tcp://127.0.0.1:4001", ""},
#ifndef _WIN32
      {3, "/dev/null", "--com 3=/dev/null: not a serial device"},
      {2, "/dev/ttyUSB-not-plugged-in-yet", ""},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Options options;
    options.comDevices[static_cast<std::size_t>(c.com - 1)] = c.path;
    const Status checked = checkGivenPorts(options);
    EXPECT_EQ(checked.ok(), *c.error == '\0') << checked.text;
    if (*c.error != '\0') {
      EXPECT_EQ(checked.text, c.error);
    }
  }
}

// The desktop program's one FILE: the first word that is no option, or any word after "--";
// a second one is refused, and so is an empty name.
TEST(Options, TheDesktopProgramTakesOneFile) {
  const struct {
    std::vector<std::string> args;
    const char* file;   // taken, when the words are good
    const char* error;  // else the reason
  } cases[] = {
      {{}, "", nullptr},
      {{"a.Q11"}, "a.Q11", nullptr},
      {{"--simulate", "QM11", "C:\\Users\\me\\Kunde 1.Q14"}, "C:\\Users\\me\\Kunde 1.Q14", nullptr},
      {{"a.Q11", "--log", "x.log"}, "a.Q11", nullptr},
      {{"--", "-odd.Q11"}, "-odd.Q11", nullptr},
      {{"-odd.Q11"}, nullptr, "unknown option -odd.Q11"},
      {{"a.Q11", "b.Q11"}, nullptr, "one file at most, not also \"b.Q11\""},
      {{"--", "a.Q11", "--help"}, nullptr, "one file at most, not also \"--help\""},
      {{""}, nullptr, "the file name is empty"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"kinexa"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(words.size() > 1 ? words[1] : "no words");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    Options options;
    const Status parsed = parseOptions(static_cast<int>(argv.size()), argv.data(), false, options);
    if (c.error == nullptr) {
      EXPECT_TRUE(parsed.ok()) << parsed.text;
      EXPECT_EQ(options.file, c.file);
    } else {
      EXPECT_FALSE(parsed.ok());
      EXPECT_EQ(parsed.text, c.error);
    }
  }
  EXPECT_NE(std::string(desktopUsageText()).find("[FILE]"), std::string::npos);
}

// What the program does with its FILE as the window starts: the file on the
// "Motorparameter" page, nothing sent; a missing file said, the first page left on show.
TEST(Session, TheFileOfTheOptionsIsShownOnTheParameterPage) {
  const std::string folder = test::freshFolder("start-file");
  std::vector<std::uint8_t> bytes = test::blankFile(FileLayout::Short, "QM14");
  test::putValue(bytes, FileLayout::Short, Family::G, 0, "00321");
  test::writeBytes(folder + "/customer.Q14", bytes);
  const struct {
    const char* file;
    bool shown;
  } cases[] = {{"", false}, {"customer.Q14", true}, {"missing.Q14", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Options options;
    options.simulate = "QM11";
    options.settingsFile = folder + "/vtkx.ini";
    if (c.file[0] != '\0') options.file = folder + "/" + c.file;
    Session session;
    const Status opened = openSession(options, session);
    ASSERT_TRUE(opened.ok()) << opened.text;
    Kinexa& k = *session.k;
    WindowHost host(k);
    host.start({.desktopWindow = true, .startFile = options.file});
    EXPECT_EQ(host.startFileShown(), c.shown);
    const WindowModel& w = *session.window;
    const int page = w.state(ControlId::PageControl1).itemIndex;
    EXPECT_EQ(page, w.pageIndexOf(c.shown ? ControlId::TabSheet2 : ControlId::TabSheet1));
    EXPECT_EQ(k.link.modelCode, c.shown ? 4 : 0);
    EXPECT_EQ(w.state(ControlId::Memo9).caption.find("321") != std::string::npos, c.shown);
    if (c.file == std::string("missing.Q14")) {
      EXPECT_NE(w.panelText(ControlId::StatusBar1, 1).find("missing.Q14"), std::string::npos);
    }
    EXPECT_TRUE(session.drive->commandTexts().empty());
  }
}

// A session on the caller's clock: the simulated drive and the window's ticks run on it, so a
// virtual clock runs seconds of the link in no time.
TEST(Session, RunsOnTheClockTheCallerGives) {
  VirtualClock clock;
  Options options;
  options.simulate = "QM11";
  options.settingsFile = test::freshFolder("caller-clock") + "/vtkx.ini";
  Session session;
  session.clock = &clock;
  const Status opened = openSession(options, session);
  ASSERT_TRUE(opened.ok()) << opened.text;
  EXPECT_EQ(&session.k->clock, &clock);
  WindowHost host(*session.k);
  host.start({.desktopWindow = false, .startFile = {}});
  while (clock.nowMs() < 3000 && host.msUntilTick() >= 0) {
    clock.sleepMs(host.msUntilTick());
    host.tick();
  }
  EXPECT_EQ(session.k->link.modelCode, 1);
  EXPECT_FALSE(session.drive->commandTexts().empty());
  EXPECT_TRUE(host.close().ok());
}

}  // namespace
}  // namespace kinexa::frontend
