// The desktop program's widgets, offscreen: built from the window design, kept in step
// with the window model in both directions, Timer1, printing, close.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "app/window_design.h"
#include "diag/diagnosis_reads.h"
#include "frontend/qt/main_window.h"
#include "frontend/qt/qt_dialogs.h"
#include "frontend/qt/text_codec.h"
#include "frontend/qt/widgets.h"
#include "frontend/session.h"
#include "link/link_fixture.h"
#include "record/trend_recorder.h"
#include "report/report_export.h"

namespace kinexa::gui {
namespace {

// One application for the whole run, gone before the library's own clean-up at exit.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[17] = "kinexa_gui_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] const auto* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void runEventsFor(int milliseconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The left mouse button pressed or let go at the middle of `widget`.
void sendMouse(QWidget* widget, QEvent::Type type) {
  const QPointF at = QRectF(widget->rect()).center();
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class GuiTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (dir.path() + "/vtkx.ini").toStdString();
    const Status opened = frontend::openSession(options, session);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window = std::make_unique<MainWindow>(*session.k);
  }

  WindowModel& model() { return *session.window; }
  // Chooses `port` in one run and starts again on the same settings file.
  void showsStoredPort(int port);
  template <typename W>
  W* widget(ControlId id) {
    return qobject_cast<W*>(window->widget(id));
  }

  QTemporaryDir dir;
  frontend::Session session;
  std::unique_ptr<MainWindow> window;
};

QStringList itemsOf(const ControlSpec& spec) {
  if (spec.items == nullptr) return {};
  return fromCp1252(spec.items).split('\n');
}

// What a widget shows as its caption and its items, whatever its kind.
std::pair<QString, QStringList> shownTextOf(QWidget* widget, ControlKind kind) {
  if (kind == ControlKind::TabSheet) {
    auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
    return {tabs->tabText(tabs->indexOf(widget)), {}};
  }
  if (auto* radio = dynamic_cast<RadioGroupWidget*>(widget))
    return {radio->title(), radio->items()};
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return {combo->currentText(), items};
  }
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return {box->title(), {}};
  if (auto* label = qobject_cast<QLabel*>(widget)) return {label->text(), {}};
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return {button->text(), {}};
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return {edit->text(), {}};
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) return {memo->toPlainText(), {}};
  return {QString(), {}};
}

TEST_F(GuiTest, EveryControlOfTheDesignIsAWidgetWithItsDesignTextInItsParent) {
  for (const ControlSpec& spec : windowDesign()) {
    SCOPED_TRACE(spec.name);
    QWidget* w = window->widget(spec.id);
    if (spec.kind == ControlKind::Timer) {
      EXPECT_EQ(w, nullptr);
      continue;
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), spec.name);
    if (spec.kind == ControlKind::Form) {
      EXPECT_EQ(w->windowTitle(), fromCp1252(spec.caption));
      continue;
    }
    EXPECT_TRUE(window->widget(spec.parent)->isAncestorOf(w));
    const auto [caption, items] = shownTextOf(w, spec.kind);
    if (spec.kind == ControlKind::ComboBox) {
      // A list shows the item selected as designed, or nothing.
      EXPECT_EQ(caption, spec.itemIndex >= 0 ? itemsOf(spec).value(spec.itemIndex) : QString());
    } else if (spec.kind != ControlKind::StatusBar && spec.kind != ControlKind::Panel) {
      EXPECT_EQ(caption, toDisplayText(spec.caption == nullptr ? "" : spec.caption));
    }
    EXPECT_EQ(items, itemsOf(spec));
    if (spec.kind != ControlKind::TabSheet && spec.kind != ControlKind::Label) {
      EXPECT_EQ(w->geometry(), QRect(spec.geometry.left, spec.geometry.top, spec.geometry.width,
                                     spec.geometry.height));
    }
  }
}

TEST_F(GuiTest, WindowIsAFixed784By562ClientArea) {
  EXPECT_EQ(window->size(), QSize(784, 562));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Program changes and operator actions on every kind of control: the front ends' contract
// (tests/ui/front_end_contract.h, run on this window in contract_test.cpp).

// The window arms a one-shot timer for the host's next tick of Timer1, follows Timer1 after
// every operator action, and the ticks reach the status bar.
TEST_F(GuiTest, TimerFollowsTimer1AndItsTicksReachTheStatusBar) {
  EXPECT_FALSE(window->timer().isActive());  // nothing ticks before the start
  window->create();
  EXPECT_TRUE(window->timer().isActive());
  EXPECT_TRUE(window->timer().isSingleShot());
  EXPECT_LE(window->timer().interval(), 100);
  model().setTimer(ControlId::Timer1, false, 20);
  window->afterOperatorAction();
  EXPECT_FALSE(window->timer().isActive());
  // Switched on again, the first tick is due one interval later.
  model().setTimer(ControlId::Timer1, true, 20);
  window->afterOperatorAction();
  EXPECT_TRUE(window->timer().isActive());
  EXPECT_LE(window->timer().interval(), 20);
  EXPECT_GE(window->timer().interval(), 15);
  runEventsFor(400);
  const auto* bar = dynamic_cast<StatusBarWidget*>(window->widget(ControlId::StatusBar1));
  EXPECT_EQ(bar->texts().value(0), fromCp1252(model().panelText(ControlId::StatusBar1, 0)));
  EXPECT_FALSE(bar->texts().value(0).isEmpty());
  window->close();
  EXPECT_FALSE(window->timer().isActive());
}

// A parameter file named on the command line that cannot be shown is said in the status bar
// once the start panel is gone, where the operator sees it, and stays there a while.
TEST_F(GuiTest, AStartFileThatCannotBeShownIsSaidAfterTheStartPanel) {
  const std::string path = dir.path().toStdString() + "/short.pm1";
  std::ofstream(path, std::ios::binary) << std::string(100, 'x');
  window->create({.desktopWindow = true, .startFile = path});
  window->show();
  const auto* bar = dynamic_cast<StatusBarWidget*>(window->widget(ControlId::StatusBar1));
  runEventsFor(300);
  widget<QPushButton>(ControlId::Button53)->click();
  const QString said = bar->texts().value(1);
  EXPECT_TRUE(said.contains("short.pm1")) << said.toStdString();
  // The link finds the drive meanwhile; its identity line waits for the message's time.
  runEventsFor(1500);
  EXPECT_NE(session.k->link.modelCode, 0);
  EXPECT_EQ(bar->texts().value(1), said);
}

// The window against the simulated drive: the parameter pages fill after the read-out, the
// live values and status lines follow the drive, and a held jog button moves it.
TEST_F(GuiTest, PagesFillAndLiveValuesFollowTheSimulatedDrive) {
  window->create();
  QElapsedTimer waited;
  waited.start();
  while (session.k->link.linkPhase != LinkPhase::Poll && waited.elapsed() < 20000) runEventsFor(50);
  ASSERT_EQ(session.k->link.linkPhase, LinkPhase::Poll);
  runEventsFor(1500);

  auto text = [&](ControlId id) {
    return shownTextOf(window->widget(id), ControlKind::Memo).first;
  };
  EXPECT_EQ(text(ControlId::Memo4), fromCp1252(session.drive->eParameter(1).substr(0, 8)));
  EXPECT_EQ(text(ControlId::Memo9), fromCp1252(session.drive->gParameter(0).substr(0, 5)));
  EXPECT_FALSE(text(ControlId::Memo1).trimmed().isEmpty());  // live position
  EXPECT_NE(qobject_cast<QLabel*>(window->widget(ControlId::Label53))->text(), "-----");
  EXPECT_TRUE(model().panelText(ControlId::StatusBar1, 1).find("QM11") != std::string::npos);

  // Hold "Tipp i" with the mouse for a while: the drive moves, and stops when it is let go.
  qobject_cast<QPushButton*>(window->widget(ControlId::Button53))->click();
  const std::int32_t before = session.drive->position();
  auto* jog = qobject_cast<QPushButton*>(window->widget(ControlId::Button7));
  ASSERT_TRUE(jog->isEnabled());
  sendMouse(jog, QEvent::MouseButtonPress);
  runEventsFor(800);
  sendMouse(jog, QEvent::MouseButtonRelease);
  runEventsFor(300);
  const std::int32_t after = session.drive->position();
  EXPECT_NE(after, before);
  runEventsFor(500);
  EXPECT_EQ(session.drive->position(), after);
}

TEST_F(GuiTest, StoredPositionIsAppliedUnlessTheWindowWouldBeOffEveryScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    QPoint stored;
    QPoint shown;
  } cases[] = {
      {{40, 30}, {40, 30}},
      {{screen.right() - 150, screen.bottom() - 80}, {screen.right() - 150, screen.bottom() - 80}},
      {{screen.right() - 50, 30}, {10, 10}},
      {{-5000, -5000}, {10, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.x());
    model().setGeometry(ControlId::Form1, {c.stored.x(), c.stored.y(), 784, 562});
    window->sync();
    EXPECT_EQ(window->pos(), c.shown);
  }
  // The operator's move goes back into the model, where the settings take it from.
  window->show();
  window->move(60, 70);
  QApplication::processEvents();
  EXPECT_EQ(model().state(ControlId::Form1).geometry.left, 60);
  EXPECT_EQ(model().state(ControlId::Form1).geometry.top, 70);
}

TEST(TextCodec, WindowsTextsRoundTrip) {
  const struct {
    std::string bytes;
    QString text;
  } cases[] = {
      {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF",
       QString::fromUtf16(u"\u00C4\u00D6\u00DC\u00E4\u00F6\u00FC\u00DF")},
      {"90\xB0", QString::fromUtf16(u"90\u00B0")},
      {"\x80 \x9F", QString::fromUtf16(u"\u20AC \u0178")},
      {std::string("\x81\x00", 2), QString::fromUtf16(u"\u0081\u0000", 2)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fromCp1252(c.bytes), c.text);
    EXPECT_EQ(toCp1252(c.text), c.bytes);
  }
  EXPECT_EQ(toCp1252(QString::fromUtf16(u"a\u4E2Db\U0001F600")), "a?b?");
}

TEST_F(GuiTest, PrintsTheWindowToAPdfFile) {
  QtDialogs dialogs(window.get());
  const QString path = dir.path() + "/window.pdf";
  dialogs.printer().setOutputFormat(QPrinter::PdfFormat);
  dialogs.printer().setOutputFileName(path);
  dialogs.printWindow();
  std::ifstream file(path.toStdString(), std::ios::binary);
  std::string head(4, '\0');
  file.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  EXPECT_GT(std::filesystem::file_size(path.toStdString()), 1000u);
}

// Qt's own texts (the dialogs' buttons, the file dialog's labels) follow the window's
// language, and a file dialog opens in the folder chosen last, at first the documents folder.
TEST_F(GuiTest, DialogsSpeakTheWindowsLanguageAndStartInTheFolderUsedLast) {
  QtDialogs dialogs(window.get());
  dialogs.setLanguage(0);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  dialogs.setLanguage(1);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

  FileDialogSpec spec;
  const QString first = startFolder(spec);
  EXPECT_NE(first, QDir::currentPath());
  EXPECT_TRUE(first == QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) ||
              first == QDir::homePath())
      << first.toStdString();
  spec.folder = dir.path().toStdString();
  EXPECT_EQ(startFolder(spec), dir.path());
}

// SIGTERM, the terminal that started the window closing (SIGHUP) and Ctrl-C in it (SIGINT)
// all close the window as its close button does: the settings are saved, the exit is normal.
TEST(GuiProgram, TerminationSignalsCloseTheWindowAndSaveTheSettings) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    QTemporaryDir dir;
    const QString settings = dir.path() + "/vtkx.ini";
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // kinexa is built beside the tests; no build path is compiled in, so a fresh clone's
    // build takes this file from the compiler cache.
    program.start(QCoreApplication::applicationDirPath() + "/kinexa",
                  {"--simulate", "QM11", "--settings", settings});
    ASSERT_TRUE(program.waitForStarted(5000));
    program.waitForFinished(1500);  // let the window come up and the link run a while
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);  // not ended by the signal
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(std::filesystem::exists(settings.toStdString()));
    EXPECT_EQ(std::filesystem::file_size(settings.toStdString()), 150u);
  }
}

// The close's last words go to standard error once, after the program's name, and only for a
// settings file that could not be written; the exit status says so too.
TEST(GuiProgram, OnlyASaveThatFailedIsSaidAtTheEnd) {
  QTemporaryDir dir;
  const struct {
    QString settings;
    int exitCode;
    const char* said;
  } cases[] = {
      {dir.path() + "/vtkx.ini", 0, ""},
      {"/dev/null/kinexa/vtkx.ini", 1,
       "kinexa: cannot save the settings to /dev/null/kinexa/vtkx.ini: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.toStdString());
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + "/kinexa",
                  {"--simulate", "QM11", "--settings", c.settings});
    ASSERT_TRUE(program.waitForStarted(5000));
    program.waitForFinished(1500);
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.exitCode);
    QStringList said;
    for (const QString& line : QString::fromUtf8(program.readAllStandardError()).split('\n'))
      if (line.startsWith("kinexa")) said << line;
    if (c.said[0] == '\0') {
      EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
    } else {
      ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
      EXPECT_TRUE(said[0].startsWith(c.said)) << said[0].toStdString();
    }
  }
}

// Only the port list and the CAN rate list take typed text; every other list is a plain
// choice of its items.
TEST_F(GuiTest, OnlyThePortAndCanRateListsTakeTypedText) {
  for (const ControlSpec& spec : windowDesign()) {
    if (spec.kind != ControlKind::ComboBox) continue;
    SCOPED_TRACE(spec.name);
    const bool typed = spec.id == ControlId::ComboBox2 || spec.id == ControlId::ComboBox16;
    EXPECT_EQ(widget<QComboBox>(spec.id)->isEditable(), typed);
  }
}

// The port chosen in one run is the one the port list shows at the next start.
TEST_F(GuiTest, ThePortListShowsTheStoredPortOnTheNextStart) {
  for (const int port : {4, 0}) {
    SCOPED_TRACE(port);
    showsStoredPort(port);
  }
}

void GuiTest::showsStoredPort(int port) {
  window = std::make_unique<MainWindow>(*session.k);
  window->create();
  window->show();
  runEventsFor(100);
  widget<QPushButton>(ControlId::Button53)->click();  // past the start panel
  emit widget<QComboBox>(ControlId::ComboBox2)->activated(port == 0 ? 1 : 0);
  emit widget<QComboBox>(ControlId::ComboBox2)->activated(port);
  window->close();
  ASSERT_EQ(session.k->settings.comPortIndex, port);
  window.reset();

  frontend::Options options;
  options.simulate = "QM11";
  options.settingsFile = (dir.path() + "/vtkx.ini").toStdString();
  frontend::Session next;
  const Status opened = frontend::openSession(options, next);
  ASSERT_TRUE(opened.ok()) << opened.text;
  MainWindow again(*next.k);
  again.create();
  again.show();
  runEventsFor(300);
  auto* ports = qobject_cast<QComboBox*>(again.widget(ControlId::ComboBox2));
  EXPECT_EQ(next.window->state(ControlId::ComboBox2).itemIndex, port);
  EXPECT_EQ(ports->currentIndex(), port);
  EXPECT_EQ(ports->currentText(), QString("COM %1").arg(port + 1));
  // Leaving the list types nothing into it.
  ports->setFocus();
  again.widget(ControlId::ComboBox1)->setFocus();
  runEventsFor(50);
  EXPECT_EQ(next.window->state(ControlId::ComboBox2).itemIndex, port);
  EXPECT_EQ(next.k->settings.comPortIndex, port);
  again.close();
}

// A termination signal that arrives while the program is still starting is held until the
// window can close, and then closes it as any other close (settings saved), instead of
// ending the program without its close.
TEST_F(GuiTest, ATerminationSignalDuringStartUpClosesTheWindowOnceItCan) {
  holdTerminationSignals();
  ASSERT_EQ(raise(SIGTERM), 0);  // held: the test process lives on
  window->create();
  window->show();
  runEventsFor(50);
  EXPECT_FALSE(window->closed());
  closeOnTerminationSignals(window.get());
  runEventsFor(200);
  EXPECT_TRUE(window->closed());
  EXPECT_TRUE(std::filesystem::exists(dir.path().toStdString() + "/vtkx.ini"));
  // The rest of the test run ends on these signals as usual.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// Every text the link writes into the status bar's first panel fits the panel whole.
TEST_F(GuiTest, TheStatusTextsFitTheirPanel) {
  auto* bar = window->widget(ControlId::StatusBar1);
  window->show();
  const QList<QLabel*> panels = bar->findChildren<QLabel*>();
  ASSERT_EQ(panels.size(), 2);
  QLabel* first = panels[0]->x() < panels[1]->x() ? panels[0] : panels[1];
  for (const char* text :
       {"  Seaching... 9600 Baud", "  Searching... 19200 Baud", "  Searching... 38400 Baud",
        "  Searching... 57600 Baud", "  Searching... 115200 Baud", "  Reading motor type",
        "  Reading parameters..."}) {
    SCOPED_TRACE(text);
    model().setPanelText(ControlId::StatusBar1, 0, text);
    window->sync();
    ASSERT_EQ(first->text(), text);
    const int room = first->contentsRect().width() - 2 * first->margin();
    EXPECT_LE(first->fontMetrics().horizontalAdvance(first->text()), room);
    EXPECT_LE(first->fontMetrics().height(), first->contentsRect().height());
  }
}

// The lowest row of navy text in a widget, in window coordinates (-1: none): the baseline
// of a text without descenders. Frames and backgrounds are grey or coloured, not navy.
int lowestTextRow(QWidget* widget, QWidget* window) {
  const QImage image = widget->grab().toImage();
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > c.red() + 60 && c.red() < 90 && c.green() < 90)
        return widget->mapTo(window, QPoint(0, y)).y();
    }
  return -1;
}

// On the parameter pages a row's label stands on the same line as the text of its entry
// field.
TEST_F(GuiTest, ParameterLabelsStandOnTheLineOfTheirFieldsText) {
  window->create();
  model().click(ControlId::Button53);
  window->show();
  model().choose(ControlId::PageControl1, 1);
  const ControlId pages[] = {ControlId::TabSheet7,  ControlId::TabSheet8,  ControlId::TabSheet9,
                             ControlId::TabSheet10, ControlId::TabSheet12, ControlId::TabSheet13};
  int compared = 0;
  for (int page = 0; page < 6; ++page) {
    model().choose(ControlId::PageControl2, page == 4 ? 5 : page == 5 ? 6 : page);
    window->sync();
    runEventsFor(30);
    for (const ControlSpec& label : windowDesign()) {
      if (label.kind != ControlKind::Label || label.parent != pages[page]) continue;
      if (std::string(label.caption).find_first_of("gjpqyQ,;()[]/|") != std::string::npos)
        continue;  // descenders: the lowest row is no baseline
      for (const ControlSpec& field : windowDesign()) {
        if (field.parent != label.parent || field.kind != ControlKind::Memo ||
            field.look.maxLength == 0 || field.geometry.top > label.geometry.top ||
            field.geometry.top + field.geometry.height < label.geometry.top + 8)
          continue;
        SCOPED_TRACE(std::string(label.name) + " " + field.name);
        const int labelLine = lowestTextRow(window->widget(label.id), window.get());
        const int fieldLine = lowestTextRow(window->widget(field.id), window.get());
        ASSERT_GE(labelLine, 0);
        ASSERT_GE(fieldLine, 0);
        EXPECT_LE(std::abs(labelLine - fieldLine), 1);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 10);
}

// The diagram's scale labels and axis headings neither overlap nor cut off their texts, in the
// window's own font, at every scale the curves step up to (full scales of position 150 to
// 96000, speed 30 to 210 rpm), with the signs kept, in both languages.
TEST_F(GuiTest, DiagramScalesAndHeadingsShowWhole) {
  window->create();
  model().click(ControlId::Button53);
  std::vector<QLabel*> labels;
  for (const ControlSpec& spec : windowDesign())
    if (spec.kind == ControlKind::Label && spec.parent == ControlId::TabSheet3)
      labels.push_back(widget<QLabel>(spec.id));
  ASSERT_GT(labels.size(), 20u);
  const auto showWhole = [&](const std::string& when) {
    for (QLabel* label : labels) {
      SCOPED_TRACE(label->objectName().toStdString() + " \"" + label->text().toStdString() + "\" " +
                   when);
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
      EXPECT_GE(label->x(), 0);
      for (QLabel* other : labels) {
        if (other == label || other->isHidden() || label->isHidden()) continue;
        EXPECT_FALSE(label->geometry().intersects(other->geometry()))
            << other->objectName().toStdString() << " \"" << other->text().toStdString() << "\"";
      }
    }
  };
  showWhole("at the start");
  const int positions[] = {150, 300, 600, 900, 1500, 3000, 6000, 12000, 24000, 48000, 96000};
  const int speeds[] = {30, 60, 90, 120, 150, 180, 210};
  for (std::size_t row = 0; row < std::size(positions); ++row) {
    const int speed = speeds[std::min(row, std::size(speeds) - 1)];
    for (int sample = 0; sample < 12; ++sample)
      recordSample(*session.k, positions[row] * 9 / 10, speed * 9 / 10, 500, 240);
    drawDiagram(*session.k);
    for (const int language : {1, 0}) {
      model().choose(ControlId::ComboBox1, language);
      window->sync();
      const std::string when = "at full scale " + std::to_string(positions[row]) + " in " +
                               (language == 0 ? "German" : "English");
      // The position labels keep their signs: the full scale on top, its negation below.
      EXPECT_EQ(widget<QLabel>(ControlId::Label87)->text(), "+" + QString::number(positions[row]))
          << when;
      EXPECT_EQ(widget<QLabel>(ControlId::Label93)->text(), "-" + QString::number(positions[row]))
          << when;
      showWhole(when);
    }
  }
}

// Collects the area each watched widget was asked to paint.
class PaintRecorder : public QObject {
 public:
  std::map<QObject*, QRegion> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      painted[watched] += static_cast<QPaintEvent*>(event)->region();
    return QObject::eventFilter(watched, event);
  }
};

// A redrawn diagram repaints the diagram alone: the page control and the window, which it
// covers there, are not painted beneath it on every tick.
TEST_F(GuiTest, RedrawingTheDiagramPaintsNothingBeneathIt) {
  window->create();
  window->show();
  qobject_cast<QPushButton*>(window->widget(ControlId::Button53))->click();
  widget<QTabWidget>(ControlId::PageControl1)
      ->setCurrentWidget(window->widget(ControlId::TabSheet3));
  runEventsFor(300);
  QWidget* diagram = window->widget(ControlId::Image1);
  ASSERT_TRUE(diagram->isVisible());

  PaintRecorder recorder;
  const std::vector<QWidget*> beneath = {window.get(), window->widget(ControlId::PageControl1),
                                         window->widget(ControlId::TabSheet3)};
  for (QWidget* watched : beneath) watched->installEventFilter(&recorder);
  diagram->installEventFilter(&recorder);
  for (int tick = 0; tick < 3; ++tick) {
    recordSample(*session.k, 40 * tick, 10, 500, 240);
    drawDiagram(*session.k);
    window->sync();
    runEventsFor(50);
  }
  EXPECT_FALSE(recorder.painted[diagram].isEmpty());
  for (QWidget* watched : beneath) {
    const QRect area(diagram->mapTo(watched, QPoint(0, 0)), diagram->size());
    EXPECT_FALSE(recorder.painted[watched].intersects(area)) << watched->objectName().toStdString();
  }
}

// The start panel's texts are in the window's bold type, as designed.
TEST_F(GuiTest, TheStartPanelTextsAreBold) {
  window->create();
  for (ControlId id : {ControlId::Label115, ControlId::Label116, ControlId::Label117,
                       ControlId::Label118, ControlId::Label119, ControlId::Label120}) {
    SCOPED_TRACE(static_cast<int>(id));
    EXPECT_TRUE(window->widget(id)->font().bold());
  }
}

// The start panel lies over the pages until its "OK" is pressed.
TEST_F(GuiTest, TheStartPanelCoversThePagesUntilOk) {
  window->create();
  window->show();
  runEventsFor(300);
  const auto onTop = [&] {
    QWidget* at = window->childAt(392, 300);
    while (at != nullptr && at != window->widget(ControlId::Panel1)) at = at->parentWidget();
    return at != nullptr;
  };
  EXPECT_TRUE(onTop());
  qobject_cast<QPushButton*>(window->widget(ControlId::Button53))->click();
  runEventsFor(100);
  EXPECT_FALSE(onTop());
  EXPECT_FALSE(window->widget(ControlId::Panel1)->isVisible());
}

// The terminal can be typed into at once: its input field has the focus, and the page control
// shows the diagnosis page as its only tab.
TEST_F(GuiTest, TheTerminalTakesTheFocusAndIsTheOnlyTab) {
  window->create();
  window->show();
  window->activateWindow();
  runEventsFor(300);
  qobject_cast<QPushButton*>(window->widget(ControlId::Button53))->click();
  model().choose(ControlId::PageControl1, 3);
  runEventsFor(100);
  qobject_cast<QPushButton*>(window->widget(ControlId::Button51))->click();
  runEventsFor(300);
  auto* tabs = qobject_cast<QTabWidget*>(window->widget(ControlId::PageControl1));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->currentWidget(), window->widget(ControlId::TabSheet5));
  int shown = 0;
  for (int tab = 0; tab < tabs->count(); ++tab) shown += tabs->isTabVisible(tab) ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(QApplication::focusWidget(), window->widget(ControlId::Memo93));
}

// The drive pictures paint what the core drew: the model's name in navy under the drive and a
// dark, empty display (no green digits that could be taken for a live value).
TEST_F(GuiTest, DrivePicturesPaintTheCoresPictureWithABlankDisplay) {
  window->create();
  window->show();
  for (ControlId id : {ControlId::Image3, ControlId::Image12, ControlId::Image10}) {
    model().setVisible(id, true);
    window->sync();
    QWidget* picture = window->widget(id);
    ASSERT_NE(picture, nullptr);
    const QImage image = picture->grab().toImage();
    int navy = 0, green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (y > image.height() * 4 / 5 && c.blue() > c.red() + 60 && c.green() < 90) ++navy;
        if (c.green() > 180 && c.red() < 120 && c.blue() < 120) ++green;
      }
    EXPECT_GT(navy, 10) << picture->objectName().toStdString();
    EXPECT_EQ(green, 0) << picture->objectName().toStdString();
  }
}

}  // namespace
}  // namespace kinexa::gui
