// kinexa: the desktop program, Qt 6 Widgets over the tool's core.
#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window_design.h"
#include "frontend/options.h"
#include "frontend/qt/main_window.h"
#include "frontend/qt/qt_dialogs.h"
#include "frontend/qt/text_codec.h"
#include "frontend/session.h"
#include "kinexa_version.h"
#include "state/kinexa.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

int usageError(const std::string& reason) {
  std::fprintf(stderr, "kinexa: %s\n%s", reason.c_str(), kinexa::frontend::desktopUsageText());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kinexa;
  gui::holdTerminationSignals();
  frontend::Options options;
  if (Status parsed = frontend::parseOptions(argc, argv, false, options); !parsed.ok())
    return usageError(parsed.text);
  if (options.help) {
    std::fputs(frontend::desktopUsageText(), stdout);
    return kExitOk;
  }
  if (options.version) {
    std::puts("kinexa " KINEXA_VERSION);
    return kExitOk;
  }
  // Qt would abort without a display; say what to do instead.
  if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
    std::fputs(
        "kinexa: no display; run it under a desktop session, or use kinexa-cli, e.g. "
        "kinexa-cli --simulate QM11 identify\n",
        stderr);
    return kExitFailure;
  }

  frontend::Session session;
  if (Status opened = frontend::openSession(options, session); !opened.ok())
    return usageError(opened.text);
  Kinexa& k = *session.k;

  QApplication app(argc, argv);
  // Qt adopts the system's locale; the drive's numbers are formatted with a decimal point
  // whatever the desktop's language ("23.5", never "23,5"), as in kinexa-cli.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setStyle("Fusion");
  QApplication::setApplicationVersion(KINEXA_VERSION);
  // The installed icon and desktop entry, so the task bar shows the menu's icon.
  QApplication::setDesktopFileName("kinexa");
  QApplication::setWindowIcon(QIcon::fromTheme("kinexa"));
  gui::MainWindow window(k);
  gui::QtDialogs dialogs(&window);
  k.dialogs = &dialogs;
  gui::closeOnTerminationSignals(&window);
  window.create();
  // A file named on the command line (the desktop's "open with"): shown, nothing sent.
  // A file that cannot be shown is said in the status bar: the window shows either.
  frontend::showStartFile(k, options);
  window.sync();
  window.show();
  const int result = app.exec();
  if (!window.closed()) window.close();
  if (!k.settingsError.empty()) {
    std::fprintf(stderr, "kinexa: cannot save the settings to %s: %s\n", k.settingsPath.c_str(),
                 k.settingsError.c_str());
    return kExitFailure;
  }
  return result;
}
