// kinexa: the desktop program, Qt 6 Widgets over the tool's core.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/window_design.h"
#include "frontend/options.h"
#include "frontend/qt/main_window.h"
#include "frontend/qt/qt_dialogs.h"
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

// An exception's message as the standard exception display shows it; one that is no standard
// exception has an empty message.
std::string exceptionText(const std::exception_ptr& escaped) {
  try {
    std::rethrow_exception(escaped);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

// The standard exception display: a message box with the message, and the same line on
// standard error for the terminal or the log that started the window.
int showException(const std::exception_ptr& escaped) {
  const std::string text = exceptionText(escaped);
  std::fprintf(stderr, "kinexa: %s\n",
               text.empty() ? "an unexpected error ended the program" : text.c_str());
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Kinexa"), QString::fromUtf8(text.c_str()),
                  QMessageBox::Ok);
  box.exec();
  return kExitFailure;
}

// Qt passes no exception through its event loop: one that leaves an event handler is kept,
// the loop ends, and the program shows it as one that left the loop.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (!escaped_) escaped_ = std::current_exception();
      exit(kExitFailure);
      return false;
    }
  }
  const std::exception_ptr& escaped() const { return escaped_; }

 private:
  std::exception_ptr escaped_;
};

// Creates the main window and runs the message loop until it closes; an exception from either
// is shown while the window still stands. The close's last words, if any, go to standard error.
int runWindow(kinexa::Kinexa& k, const kinexa::frontend::Options& options, Application& app) {
  using namespace kinexa;
  gui::MainWindow window(k);
  gui::QtDialogs dialogs(&window);
  k.dialogs = &dialogs;
  gui::closeOnTerminationSignals(&window);
  try {
    // A file named on the command line (the desktop's "open with"): shown, nothing sent.
    window.create({.desktopWindow = true, .startFile = options.file});
    window.show();
    int result = app.exec();
    if (app.escaped()) std::rethrow_exception(app.escaped());
    if (!window.closed()) window.close();
    k.dialogs = nullptr;
    if (const std::string last = window.closingMessage(); !last.empty()) {
      std::fprintf(stderr, "kinexa: %s\n", last.c_str());
      result = kExitFailure;
    }
    return result;
  } catch (...) {
    const int result = showException(std::current_exception());
    k.dialogs = nullptr;
    return result;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kinexa;
  gui::holdTerminationSignals();
  frontend::Options options;
  if (Status parsed = frontend::parseOptions(argc, argv, false, options); !parsed.ok())
    return usageError(parsed.text);
  // A port that names no serial device would only be searched for ever.
  if (Status refused = frontend::checkGivenPorts(options); !refused.ok())
    return usageError(refused.text);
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

  Application app(argc, argv);
  // Qt adopts the system's locale; the drive's numbers are formatted with a decimal point
  // whatever the desktop's language ("23.5", never "23,5"), as in kinexa-cli.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setStyle("Fusion");
  QApplication::setApplicationVersion(KINEXA_VERSION);
  // The installed icon and desktop entry, so the task bar shows the menu's icon.
  QApplication::setDesktopFileName("kinexa");
  QApplication::setWindowIcon(QIcon::fromTheme("kinexa"));
  try {
    return runWindow(k, options, app);
  } catch (...) {  // from the window's construction
    return showException(std::current_exception());
  }
}
