// The scripted runs' two halves: the script as read, and the checkpoint's comparison of the
// real controls with the model, which must name every control that shows something else.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "frontend/session.h"
#include "frontend/win32/main_window.h"
#include "state/control_ids.h"
#include "win32gui/driver/control_access.h"
#include "win32gui/driver/script_run.h"

namespace kinexa::win32 {
namespace {

using C = ControlId;

TEST(Win32Script, StepsAreReadAndBadLinesNamed) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(
      parseScript("# start\r\nclick Button53\n\n  type Memo52 12 mm\nwait 250\n"
                  "choose PageControl1 2\ncheckpoint end\n",
                  steps, error))
      << error;
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0].verb, "click");
  EXPECT_EQ(steps[0].name, "Button53");
  EXPECT_EQ(steps[1].argument, "12 mm");  // the rest of the line, blanks and all
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[2].argument, "250");
  EXPECT_EQ(steps[4].name, "end");

  const struct {
    const char* script;
    const char* said;
  } bad[] = {
      {"click Button53\npush Button3\n", "line 2: no such step: push"},
      {"wait soon\n", "line 1: wait needs a number"},
      {"choose ComboBox2 x\n", "line 1: choose needs a number"},
      {"click\n", "line 1: click needs a name"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.script);
    steps.clear();
    EXPECT_FALSE(parseScript(c.script, steps, error));
    EXPECT_EQ(error, c.said);
  }
}

class Win32Checkpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kinexa-checkpoint-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (folder_ / "vtkx.ini").string();
    const Status opened = frontend::openSession(options, session_);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window_ = std::make_unique<MainWindow>(*session_.k);
    window_->setQuitOnClose(false);
    ASSERT_TRUE(window_->create());
    window_->show(SW_SHOW);
    runMessagesFor(20);
  }
  void TearDown() override {
    if (window_) window_->close();
    window_.reset();
    runMessagesFor(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

// A real control changed behind the model's back, as a front end that forgot a revision would
// leave it: the comparison names the control and what differs, and nothing else.
TEST_F(Win32Checkpoint, NamesEveryControlThatShowsSomethingElse) {
  ASSERT_EQ(differencesFromModel(*window_), std::vector<std::string>{});
  const struct {
    const char* what;
    std::function<void(MainWindow&)> change;
    const char* line;
  } cases[] = {
      {"label text", [](MainWindow& w) { SetWindowTextW(w.control(C::Label4), L"Weg"); },
       "Label4: text: shown \"Weg\", model \"Positionswert\""},
      {"button enabled", [](MainWindow& w) { EnableWindow(w.control(C::Button3), FALSE); },
       "Button3: enabled: shown no, model yes"},
      {"field hidden", [](MainWindow& w) { ShowWindow(w.control(C::Memo52), SW_HIDE); },
       "Memo52: visible: shown no, model yes"},
      {"check box",
       [](MainWindow& w) { SendMessageW(w.control(C::CheckBox1), BM_SETCHECK, BST_CHECKED, 0); },
       "CheckBox1: checked: shown yes, model no"},
      {"list selection",
       [](MainWindow& w) { SendMessageW(w.control(C::ComboBox2), CB_SETCURSEL, 3, 0); }, nullptr},
      {"page", [](MainWindow& w) { SendMessageW(w.control(C::PageControl1), TCM_SETCURSEL, 2, 0); },
       nullptr},
      {"scroll bar",
       [](MainWindow& w) { SetScrollPos(w.control(C::ScrollBar1), SB_CTL, 7, FALSE); },
       "ScrollBar1: position: shown 7, model 0"},
  };
  // The changes pile up on one window; each adds its own lines to those of the ones before.
  std::vector<std::string> before;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(*window_);
    const std::vector<std::string> found = differencesFromModel(*window_);
    std::vector<std::string> added;
    for (const std::string& line : found)
      if (std::find(before.begin(), before.end(), line) == before.end()) added.push_back(line);
    ASSERT_FALSE(added.empty());
    if (c.line != nullptr) {
      EXPECT_EQ(added, std::vector<std::string>{c.line});
    }
    before = found;
  }
}

}  // namespace
}  // namespace kinexa::win32
