// Printing the window where there is no printer (wine without a print system): the window
// says so in its status line, in its language, and no dialog of the system's waits for an
// answer.
#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "frontend/session.h"
#include "frontend/win32/main_window.h"
#include "frontend/win32/win32_dialogs.h"
#include "state/control_ids.h"
#include "win32gui/driver/control_access.h"
#include "win32gui/driver/script_run.h"

namespace kinexa::win32 {
namespace {

TEST(Win32Print, WithoutAPrinterTheStatusLineSaysSoInTheWindowsLanguage) {
  // The prefix of the tests has no printer; a machine with one would open its dialog.
  DWORD needed = 0, printers = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                &printers);
  if (needed != 0) GTEST_SKIP() << "a printer is installed";
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kinexa-print-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  frontend::Options options;
  options.simulate = "QM11";
  options.settingsFile = (folder / "vtkx.ini").string();
  frontend::Session session;
  const Status opened = frontend::openSession(options, session);
  ASSERT_TRUE(opened.ok()) << opened.text;
  Win32Dialogs dialogs(*session.k);
  session.k->dialogs = &dialogs;
  {
    MainWindow window(*session.k);
    window.setQuitOnClose(false);
    ASSERT_TRUE(window.create());
    dialogs.setWindow(window.window());
    window.start({});
    window.show(SW_SHOW);
    clickControl(window, ControlId::Button53);  // past the start panel
    const struct {
      int language;
      const char* said;
    } cases[] = {{0, "Kein Drucker eingerichtet"}, {1, "No printer is installed"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.said);
      dialogs.setLanguage(c.language);
      clickControl(window, ControlId::BitBtn1);
      runMessagesFor(20);
      EXPECT_NE(shownText(window, ControlId::StatusBar1).find(c.said), std::string::npos)
          << shownText(window, ControlId::StatusBar1);
    }
    window.close();
  }
  runMessagesFor(0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace kinexa::win32
