// The whole conversation of a session with each model, byte for byte and on the virtual
// clock: identification, read-out, poll, moving with the diagnosis page shown, the diagnosis
// and failure-memory reads, every operator request and one write of each family. Compared
// with the logs kept in tests/link/wire_logs/, so that a change of structure that alters
// what goes over the wire fails here. A deliberate change of the wire rewrites the logs:
//   KINEXA_WRITE_WIRE_LOGS=1 build/kinexa_link_tests --gtest_filter='WireLog*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "link/link_fixture.h"
#include "params/write_handlers.h"
#include "platform/logging_serial.h"

namespace kinexa::test {
namespace {

using C = ControlId;

// The logs sit beside this file.
std::string logPath(int model) {
  const std::string source = __FILE__;
  return source.substr(0, source.find_last_of('/') + 1) + "wire_logs/" + modelName(model) + ".log";
}

class Session {
 public:
  explicit Session(int model) : f(model) {}

  void mark(const std::string& stage) { out << "# " << stage << "\n"; }

  void ticks(int count) {
    for (int i = 0; i < count; ++i) {
      f.drive.clearLog();
      runNextTick(f.k, f.schedule);
      for (const auto& record : f.drive.commandLog()) {
        const std::string& text = record.text;
        out << record.timeMs << " " << record.baudRate << " "
            << escapeBytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                           static_cast<int>(text.size()))
            << "\n";
      }
    }
    out << "= phase " << f.k.link.linkPhase << " status '" << f.statusText() << "'\n";
    dumpWindow();
  }

  // With KINEXA_WINDOW_DUMP set, every control's state at each checkpoint goes to a file of
  // its own: not compared here, but handy to diff a change of the window code against.
  void dumpWindow() {
    if (std::getenv("KINEXA_WINDOW_DUMP") == nullptr) return;
    const WindowModel& w = f.window;
    for (int i = 0; i < kControlCount; ++i) {
      const auto id = static_cast<ControlId>(i);
      const ControlState& c = w.state(id);
      window << w.spec(id).name << " '" << c.caption << "' e" << c.enabled << " v" << c.visible
             << " t" << c.tabVisible << " i" << c.itemIndex << " c" << c.checked << " p"
             << c.position << " n" << c.items.size() << "\n";
    }
    for (int panel = 0; panel < 2; ++panel)
      window << "panel" << panel << " '" << w.panelText(ControlId::StatusBar1, panel) << "'\n";
  }

  LinkFixture f;
  std::ostringstream out;
  std::ostringstream window;
};

std::string recordSession(int model, std::string& windowDump) {
  Session s(model);
  WindowModel& w = s.f.window;
  s.mark("search, identification, read-out");
  s.ticks(400);
  s.out << "= identity '" << s.f.identityLine() << "'\n";
  s.mark("poll at rest");
  s.ticks(12);
  s.mark("move with the diagnosis page shown");
  w.typeText(C::Memo52, "+0003000");
  w.click(C::Button2);
  s.ticks(8);
  w.click(C::Button3);
  s.ticks(3);
  w.choose(C::PageControl1, 3);
  s.ticks(20);
  s.mark("diagnosis at rest");
  s.ticks(120);
  w.choose(C::PageControl1, 0);
  s.ticks(4);
  s.mark("jog");
  w.mouseDown(C::Button7);
  s.ticks(6);
  w.mouseUp(C::Button7);
  s.ticks(6);

  const struct {
    const char* name;
    C control;
    int choice;  // -1: click
    int ticks;
  } requests[] = {
      {"stop", C::Button4, -1, 8},
      {"fast stop", C::Button5, -1, 8},
      {"direction", C::RadioGroup3, 1, 8},
      {"speed mode", C::RadioGroup1, 1, 8},
      {"positioning mode", C::RadioGroup1, 0, 8},
      {"loop positive", C::RadioGroup2, 1, 8},
      {"release", C::Button32, -1, 8},
      {"reset failure", C::Button33, -1, 8},
      {"clear failure memory", C::Button34, -1, 60},
      {"reset all", C::Button35, -1, 400},
      {"reset standard", C::Button36, -1, 400},
      {"reset controller", C::Button37, -1, 400},
      {"reset display", C::Button38, -1, 400},
      {"calibrate", C::Button39, -1, 8},
      {"software reset", C::Button40, -1, 400},
  };
  for (const auto& r : requests) {
    s.mark(r.name);
    if (r.choice < 0) {
      w.click(r.control);
    } else {
      w.choose(r.control, r.choice);
    }
    s.ticks(r.ticks);
  }

  for (Family family : {Family::E, Family::G}) {
    for (int number : {3, 25}) {
      ParameterControl control;
      if (!findParameterControl(s.f.k, family, number, control)) continue;
      s.mark(std::string("write ") + (family == Family::E ? "e" : "g") + std::to_string(number));
      if (control.kind == ParameterControl::Kind::SetButton) {
        w.typeText(control.entry, "12");
        w.click(control.control);
      } else {
        const int items = static_cast<int>(
            w.state(control.lists.empty() ? control.control : control.lists[0]).items.size());
        w.choose(control.lists.empty() ? control.control : control.lists[0], items > 1 ? 1 : 0);
      }
      s.ticks(200);
    }
  }
  windowDump = s.window.str();
  return s.out.str();
}

TEST(WireLog, EachModelSpeaksAsRecorded) {
  const bool write = std::getenv("KINEXA_WRITE_WIRE_LOGS") != nullptr;
  for (int model = 1; model <= 8; ++model) {
    SCOPED_TRACE(modelName(model));
    std::string windowDump;
    const std::string log = recordSession(model, windowDump);
    if (const char* dir = std::getenv("KINEXA_WINDOW_DUMP"))
      std::ofstream(std::string(dir) + "/" + modelName(model) + ".window") << windowDump;
    if (write) {
      std::ofstream(logPath(model), std::ios::binary) << log;
      continue;
    }
    std::ifstream in(logPath(model), std::ios::binary);
    ASSERT_TRUE(in.good()) << logPath(model);
    std::stringstream expected;
    expected << in.rdbuf();
    // Compared line by line, so a failure names the first line that differs.
    std::istringstream want(expected.str());
    std::istringstream got(log);
    std::string a;
    std::string b;
    int line = 0;
    while (true) {
      ++line;
      const bool moreWant = static_cast<bool>(std::getline(want, a));
      const bool moreGot = static_cast<bool>(std::getline(got, b));
      if (!moreWant && !moreGot) break;
      ASSERT_EQ(moreWant ? a : "<end>", moreGot ? b : "<end>") << "line " << line;
    }
  }
}

}  // namespace
}  // namespace kinexa::test
