// The front ends' contract run against the Win32 window under wine: every case of
// ui/front_end_contract.h through a probe that reads the real controls and works them as the
// operator would.
#include <windows.h>

#include <filesystem>
#include <memory>

#include "frontend/session.h"
#include "frontend/win32/control_access.h"
#include "frontend/win32/main_window.h"
#include "frontend/win32/script_run.h"
#include "ui/front_end_contract.h"

namespace kinexa::win32 {
namespace {

// Connects the shared contract cases to the real controls. Where a method has the same name as the
// helper it calls, the win32:: prefix is needed: inside the class the plain name finds the method
// itself and hides the helper.
class Win32Probe final : public contract::FrontEndProbe {
 public:
  explicit Win32Probe(MainWindow& window) : w_(window) {}

  void copyRevisions() override { w_.sync(); }
  bool exists(ControlId id) override { return w_.control(id) != nullptr; }
  std::string shownText(ControlId id) override { return win32::shownText(w_, id); }
  std::vector<std::string> shownItems(ControlId id) override { return win32::shownItems(w_, id); }
  int shownIndex(ControlId id) override { return win32::shownIndex(w_, id); }
  ControlId shownSheet(ControlId pages) override {
    // If no sheet can be read, the failure is recorded and the case goes on with the zero id.
    ControlId sheet{};
    EXPECT_TRUE(win32::shownSheet(w_, pages, sheet));
    return sheet;
  }
  bool shownEnabled(ControlId id) override { return win32::shownEnabled(w_, id); }
  bool shownVisible(ControlId id) override { return win32::shownVisible(w_, id); }
  bool shownChecked(ControlId id) override { return win32::shownChecked(w_, id); }
  int shownPosition(ControlId id) override { return win32::shownPosition(w_, id); }
  std::string shownHint(ControlId id) override { return w_.hintShown(id); }
  Geometry shownPlace(ControlId id) override { return win32::shownPlace(w_, id); }
  std::vector<Geometry> shownParts(ControlId id) override { return win32::shownParts(w_, id); }
  bool hasFocus(ControlId id) override {
    // Focus changes may depend on messages still waiting in the queue, so these are handled before
    // the question is asked.
    runMessagesFor(20);
    return win32::hasFocus(w_, id);
  }
  TextExtent measure(ControlId id, const std::string& text, int wrapWidth) override {
    return w_.measure(id, text, wrapWidth);
  }
  int lineHeight(ControlId id) override { return w_.lineHeight(id); }

  void click(ControlId id) override { clickControl(w_, id); }
  void press(ControlId id) override { pressControl(w_, id); }
  void release(ControlId id) override { releaseControl(w_, id); }
  void choose(ControlId id, int index) override { chooseItem(w_, id, index); }
  void typeKeys(ControlId id, const std::string& keys) override { win32::typeKeys(w_, id, keys); }
  void commitText(ControlId id) override { win32::commitText(w_, id); }
  void scrollTo(ControlId id, int position) override { win32::scrollTo(w_, id, position); }

 private:
  // Not owned. The probe lives in the test body, and the window is released later, in TearDown.
  MainWindow& w_;
};

// Builds a session with a simulated drive and a visible main window for each case, so no case sees
// the state another one left behind.
class Win32Contract : public ::testing::TestWithParam<contract::ContractCase> {
 protected:
  // The process id in the folder's name keeps test programs running side by side out of each
  // other's settings. A failed ASSERT ends the set-up early, and GoogleTest then skips the case
  // but still calls TearDown.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kinexa-contract-" + std::to_string(GetCurrentProcessId()));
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
    SetForegroundWindow(window_->window());
    runMessagesFor(20);
  }
  // The window may be null after a failed set-up. It goes first, then the messages left over from
  // closing it are handled, and the folder is removed last. With an error code, remove_all reports
  // a file it cannot delete instead of throwing.
  void TearDown() override {
    if (window_) window_->close();
    window_.reset();
    runMessagesFor(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Members are destroyed in reverse order, so the window, built on the session's core, goes
  // before the session.
  std::filesystem::path folder_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

TEST_P(Win32Contract, Holds) {
  Win32Probe probe(*window_);
  GetParam().run(*session_.window, probe);
}

// The case's name becomes part of the test's name, so a single case can be picked with a filter.
// GoogleTest needs these names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, Win32Contract, ::testing::ValuesIn(contract::contractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kinexa::win32
