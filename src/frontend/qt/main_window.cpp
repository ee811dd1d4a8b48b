#include "frontend/qt/main_window.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTabWidget>
#include <algorithm>
#include <csignal>
#include <functional>
#include <utility>

#include "app/main_window.h"
#include "frontend/qt/text_codec.h"
#include "frontend/qt/widgets.h"
#include "ui/window_layout.h"

namespace kinexa::gui {

namespace {

constexpr int kClientWidth = 784;
constexpr int kClientHeight = 562;
// Where the core lets the window stand on the screens there are.
QPoint placeOnScreens(QPoint position, QSize size) {
  std::vector<Geometry> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  const ScreenPoint point =
      pulledOnScreen({position.x(), position.y(), size.width(), size.height()}, screens);
  return QPoint(point.x, point.y);
}

// Calls `opened` whenever a popup window of the application shows.
class PopupWatcher : public QObject {
 public:
  PopupWatcher(std::function<void()> opened, QObject* parent)
      : QObject(parent), opened_(std::move(opened)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
      opened_();
    return false;
  }

 private:
  std::function<void()> opened_;
};

}  // namespace

MainWindow::MainWindow(Kinexa& k) : k_(k) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  QFont font;
  font.setFamilies({"Tahoma", "DejaVu Sans", "Liberation Sans", "Sans Serif"});
  font.setPixelSize(11);
  font.setBold(true);
  setFont(font);
  QPalette navy = palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    for (auto group : {QPalette::Active, QPalette::Inactive})
      navy.setColor(group, role, QColor(0, 0, 0x80));  // disabled controls stay grey
  setPalette(navy);

  widgets_ = buildWidgets(k_.window, this);
  // The diagram paints every pixel of its area each tick: Qt then leaves the page control's
  // frame and the window's background under it alone instead of painting them first.
  if (QWidget* diagram = widget(ControlId::Image1)) diagram->setAttribute(Qt::WA_OpaquePaintEvent);
  shownRevision_.resize(widgets_.size());
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const ControlKind kind = k_.window.spec(id).kind;
    if (kind == ControlKind::Timer && timerIndex_ < 0) timerIndex_ = static_cast<int>(i);
    if (kind == ControlKind::Form && formIndex_ < 0) formIndex_ = static_cast<int>(i);
    shownRevision_[i] = k_.window.state(id).revision;
    if (widgets_[i] != nullptr && widgets_[i] != this) bindWidget(id, widgets_[i]);
  }

  // A popup of the program (a list dropped open, a menu) takes the mouse and the keyboard
  // from a held button without telling it: the application's events show when one opens.
  qApp->installEventFilter(new PopupWatcher([this] { loseHold(); }, this));
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { runTick(); });
  showTimer();
  showPosition();
}

MainWindow::~MainWindow() {
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

void MainWindow::create() {
  createMainWindow(k_);
  coverWithStartPanel(k_.window);
  sync();
}

void MainWindow::reshow(ControlId id) {
  // A choice the model refused (a control out of reach) shows the model's state again.
  QWidget* w = widget(id);
  if (w == nullptr) return;
  const QSignalBlocker blocker(w);
  showState(k_.window, id, w);
}

void MainWindow::loseHold() {
  if (!closed_) operatorAction([](WindowModel& w) { w.holdLost(); });
}

QWidget* MainWindow::widget(ControlId id) const {
  const auto index = static_cast<std::size_t>(id);
  return index < widgets_.size() ? widgets_[index] : nullptr;
}

void MainWindow::bindWidget(ControlId id, QWidget* widget) {
  widget->setProperty(kControlIdProperty, static_cast<int>(id));
  switch (k_.window.spec(id).kind) {
    case ControlKind::Button:
    case ControlKind::BitBtn: {
      // The mouse on the button comes through the event filter (only the mouse holds a
      // button); a click, by the mouse or by Space, through the button's signal.
      auto* button = static_cast<QPushButton*>(widget);
      connect(button, &QPushButton::clicked, this,
              [this, id] { operatorAction([id](WindowModel& w) { w.click(id); }); });
      button->installEventFilter(this);
      break;
    }
    case ControlKind::CheckBox:
      connect(static_cast<QCheckBox*>(widget), &QCheckBox::clicked, this, [this, id] {
        operatorAction([id](WindowModel& w) { w.click(id); });
        reshow(id);
      });
      break;
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(widget);
      connect(combo, &QComboBox::activated, this, [this, id](int index) {
        operatorAction([id, index](WindowModel& w) { w.choose(id, index); });
        reshow(id);
      });
      if (textCommitOf(k_.window.spec(id)) != TextCommit::OnCommit || combo->lineEdit() == nullptr)
        break;
      connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, id, combo] {
        const std::string typed = toCp1252(combo->currentText());
        if (typed == k_.window.state(id).caption) return;
        operatorAction([id, &typed](WindowModel& w) { w.typeText(id, typed); });
      });
      combo->lineEdit()->installEventFilter(this);
      combo->lineEdit()->setProperty(kControlIdProperty, static_cast<int>(id));
      break;
    }
    case ControlKind::RadioGroup:
      connect(static_cast<RadioGroupWidget*>(widget)->group(), &QButtonGroup::idClicked, this,
              [this, id](int index) {
                operatorAction([id, index](WindowModel& w) { w.choose(id, index); });
                reshow(id);
              });
      break;
    case ControlKind::PageControl: {
      auto* tabs = static_cast<QTabWidget*>(widget);
      connect(tabs, &QTabWidget::currentChanged, this, [this, id, tabs](int tab) {
        const int index = pageIndexOfTab(k_.window, tabs, tab);
        operatorAction([id, index](WindowModel& w) { w.choose(id, index); });
        reshow(id);
      });
      break;
    }
    case ControlKind::ScrollBar:
      // The scroll bar's change handler fires on a changed position, whoever moved it.
      connect(static_cast<QScrollBar*>(widget), &QScrollBar::valueChanged, this,
              [this, id](int value) {
                operatorAction([id, value](WindowModel& w) { w.scroll(id, value); });
              });
      break;
    case ControlKind::Edit:
    case ControlKind::Memo:
      if (textCommitOf(k_.window.spec(id)) != TextCommit::EveryChange) break;
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& typed) {
          const std::string bytes = toCp1252(typed);
          operatorAction([id, &bytes](WindowModel& w) { w.typeText(id, bytes); });
        });
      } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, id, memo] {
          const std::string bytes = fromDisplayText(memo->toPlainText());
          operatorAction([id, &bytes](WindowModel& w) { w.typeText(id, bytes); });
        });
      }
      widget->installEventFilter(this);
      break;
    default:
      break;
  }
}

// The left mouse button on a button: pressed, it holds the button; let go, moved off it while
// held, or the button losing the focus ends the hold.
void MainWindow::buttonEvent(QWidget* button, ControlId id, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && button->isEnabled() &&
          !closed_)
        operatorAction([id](WindowModel& w) { w.mouseDown(id); });
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !closed_)
        operatorAction([id](WindowModel& w) { w.mouseUp(id); });
      break;
    case QEvent::MouseMove: {
      const auto* move = static_cast<QMouseEvent*>(event);
      if (k_.window.holds(id) && !button->rect().contains(move->position().toPoint())) loseHold();
      break;
    }
    case QEvent::FocusOut:
      if (k_.window.holds(id)) loseHold();
      break;
    default:
      break;
  }
}

// Key presses in entry fields go to the control's key handler first (the terminal).
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (auto* button = qobject_cast<QPushButton*>(watched)) {
    bool known = false;
    const int index = button->property(kControlIdProperty).toInt(&known);
    if (known) buttonEvent(button, static_cast<ControlId>(index), event);
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress) {
    bool known = false;
    const int index = watched->property(kControlIdProperty).toInt(&known);
    const QString text = static_cast<QKeyEvent*>(event)->text();
    if (known && text.size() == 1) {
      char key = toCp1252(text)[0];
      operatorAction(
          [index, &key](WindowModel& w) { key = w.keyPress(static_cast<ControlId>(index), key); });
      if (key == 0) return true;  // the handler swallowed it
    }
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::sync() {
  // The cover shown or gone: the window's own controls behind it follow (shownEnabled).
  if (const bool covered = k_.window.covered(); covered != coverShown_) {
    coverShown_ = covered;
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
      const auto id = static_cast<ControlId>(i);
      if (widgets_[i] != nullptr && widgets_[i] != this)
        widgets_[i]->setEnabled(k_.window.shownEnabled(id));
    }
  }
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const std::uint64_t revision = k_.window.state(id).revision;
    if (revision == shownRevision_[i]) continue;
    shownRevision_[i] = revision;
    if (static_cast<int>(i) == timerIndex_) showTimer();
    if (static_cast<int>(i) == formIndex_) showPosition();
    if (widgets_[i] == nullptr) continue;
    const QSignalBlocker blocker(widgets_[i]);
    showState(k_.window, id, widgets_[i]);
  }
}

void MainWindow::showTimer() {
  // A tick's own changes of Timer1 are taken at its end; arming the timer before would let a
  // nested event loop (a message box of the tick) run the next tick.
  if (timerIndex_ < 0 || ticking_) return;
  const ControlState& state = k_.window.state(static_cast<ControlId>(timerIndex_));
  followTimer(schedule_, state.enabled && !closed_, state.interval, k_.clock.nowUs());
  armTimer();
}

void MainWindow::runTick() {
  ticking_ = true;
  timerTick(k_);
  const ControlState& state = k_.window.state(static_cast<ControlId>(timerIndex_));
  tickDone(schedule_, state.enabled && !closed_, state.interval, k_.clock.nowUs());
  ticking_ = false;
  sync();
  armTimer();
}

void MainWindow::armTimer() {
  const int waitMs = msUntilDue(schedule_, k_.clock.nowUs());
  if (waitMs < 0) {
    timer_.stop();
  } else {
    timer_.start(waitMs);
  }
}

void MainWindow::showPosition() {
  if (formIndex_ < 0) return;
  const Geometry& g = k_.window.state(static_cast<ControlId>(formIndex_)).geometry;
  if (pos() == QPoint(g.left, g.top)) return;
  move(placeOnScreens(QPoint(g.left, g.top), frameGeometry().size()));
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (formIndex_ < 0) return;
  // The settings keep where the window stands, however it got there.
  const auto id = static_cast<ControlId>(formIndex_);
  Geometry g = k_.window.state(id).geometry;
  g.left = pos().x();
  g.top = pos().y();
  k_.window.setGeometry(id, g);
}

bool MainWindow::event(QEvent* event) {
  // A modal dialog of this program opening over the window.
  if (event->type() == QEvent::WindowBlocked) loseHold();
  return QWidget::event(event);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if ((event->type() == QEvent::ActivationChange && !isActiveWindow()) ||
      (event->type() == QEvent::WindowStateChange && isMinimized()))
    loseHold();
}

void MainWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  loseHold();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter, which no button takes, is the cover's default control's (the start panel's "OK").
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && k_.window.covered() && !closed_) {
    const ControlId ok = k_.window.coverDefault();
    operatorAction([ok](WindowModel& w) { w.click(ok); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    k_.settingsError.clear();
    closeMainWindow(k_);
    schedule_ = {};
    timer_.stop();
  }
  event->accept();
}

namespace {

int signalPipe[2] = {-1, -1};

sigset_t terminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);  // the terminal that started the window closed
  return set;
}

void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

void holdTerminationSignals() {
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void closeOnTerminationSignals(QWidget* window) {
  if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char bytes[16];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    window->close();
  });
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Started under nohup, SIGHUP stays ignored as asked.
  struct sigaction hangUp = {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &action, nullptr);
  // A signal held since the start arrives now, and the event loop closes the window.
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace kinexa::gui
