// The window follows its monitor's DPI: the fixed design scaled (places, fonts), and again when
// it moves to a monitor of another DPI (WM_DPICHANGED).
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "frontend/session.h"
#include "frontend/win32/main_window.h"
#include "state/control_ids.h"
#include "win32gui/driver/control_access.h"
#include "win32gui/driver/script_run.h"

namespace kinexa::win32 {
namespace {

using C = ControlId;

class Win32Dpi : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kinexa-dpi-" + std::to_string(GetCurrentProcessId()));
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

  // A move to a monitor of `dpi`, as the system reports it.
  void moveToMonitorOf(int dpi) {
    RECT frame = {};
    GetWindowRect(window_->window(), &frame);
    const RECT suggested = {frame.left, frame.top,
                            frame.left + MulDiv(frame.right - frame.left, dpi, window_->dpi()),
                            frame.top + MulDiv(frame.bottom - frame.top, dpi, window_->dpi())};
    SendMessageW(window_->window(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
  }

  RECT deviceRect(ControlId id) {
    HWND control = window_->control(id);
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  int fontHeight(ControlId id) {
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window_->control(id), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  }

  std::filesystem::path folder_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(Win32Dpi, EveryPlaceAndFontScalesWithTheMonitorsDpi) {
  const WindowModel& model = *session_.window;
  for (const int dpi : {144, 192, 96}) {
    SCOPED_TRACE(dpi);
    moveToMonitorOf(dpi);
    ASSERT_EQ(window_->dpi(), dpi);
    // The client area is the design's 784 x 562, scaled.
    RECT client = {};
    GetClientRect(window_->window(), &client);
    EXPECT_EQ(client.right, MulDiv(784, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(562, dpi, 96));
    for (ControlId id : {C::Button3, C::Memo52, C::ScrollBar1, C::Image1}) {
      const Geometry& g = model.state(id).geometry;
      const RECT shown = deviceRect(id);
      EXPECT_EQ(shown.left, MulDiv(g.left, dpi, 96)) << model.spec(id).name;
      EXPECT_EQ(shown.top, MulDiv(g.top, dpi, 96)) << model.spec(id).name;
      EXPECT_EQ(shown.right - shown.left, MulDiv(g.width, dpi, 96)) << model.spec(id).name;
      // And the probes read the design's place back.
      EXPECT_EQ(shownPlace(*window_, id), g) << model.spec(id).name;
    }
    // The window's 11 pixels and the status bar's 10, scaled.
    EXPECT_EQ(fontHeight(C::Button3), MulDiv(11, dpi, 96));
    EXPECT_EQ(fontHeight(C::StatusBar1), MulDiv(10, dpi, 96));
    // Everything still agrees with the model.
    EXPECT_EQ(differencesFromModel(*window_), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kinexa::win32
