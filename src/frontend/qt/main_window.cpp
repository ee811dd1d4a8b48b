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

#include "frontend/qt/text_codec.h"
#include "frontend/qt/widgets.h"
#include "state/control_ids.h"
#include "ui/window_layout.h"
#include "ui/window_rules.h"

namespace kinexa::gui {

namespace {

// Where the core lets the window stand on the screens there are.
QPoint placeOnScreens(QPoint position, QSize size) {
  std::vector<Geometry> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    // The available geometry leaves out the space taken by task bars and panels.
    screens.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  const ScreenPoint point =
      pulledOnScreen({position.x(), position.y(), size.width(), size.height()}, screens);
  return QPoint(point.x, point.y);
}

// A key as the core's key rule takes it.
KeyInput keyInputOf(const QKeyEvent& event) {
  KeyInput input;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  input.shift = (modifiers & Qt::ShiftModifier) != 0;
  input.ctrl = (modifiers & Qt::ControlModifier) != 0;
  input.alt = (modifiers & Qt::AltModifier) != 0;
  switch (event.key()) {
    case Qt::Key_Tab:
      input.key = KeyInput::Key::Tab;
      break;
    case Qt::Key_Backtab:  // Shift+Tab, as Qt names it
      input.key = KeyInput::Key::Tab;
      input.shift = true;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      input.key = KeyInput::Key::Enter;
      break;
    case Qt::Key_Escape:
      input.key = KeyInput::Key::Escape;
      break;
    case Qt::Key_Space:
      input.key = KeyInput::Key::Space;
      break;
    default:
      if (event.text().size() == 1) {
        input.key = KeyInput::Key::Char;
        input.ch = toCp1252(event.text())[0];
      }
      break;
  }
  return input;
}

// Hands every key pressed in `window`, before the widget it goes to, to `route`; a key the
// route is done with goes no further. Only the first delivery counts: a key a widget passes
// on to its parent is not the operator's second key.
class KeyRouter : public QObject {
 public:
  KeyRouter(QWidget* window, std::function<bool(QWidget*, QKeyEvent*)> route)
      : QObject(window), window_(window), route_(std::move(route)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    QWidget* focused = QApplication::focusWidget();
    const bool first = focused != nullptr ? receiver == focused : receiver == window_;
    if (!first || (receiver != window_ && !window_->isAncestorOf(receiver))) return false;
    return route_(receiver, static_cast<QKeyEvent*>(event));
  }

 private:
  QWidget* window_;
  std::function<bool(QWidget*, QKeyEvent*)> route_;
};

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

MainWindow::MainWindow(Kinexa& k) : k_(k), host_(k) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  const WindowLook& look = windowLook();
  setFixedSize(look.width, look.height);
  QFont font;
  font.setFamilies(toStringList(look.fontFamilies));
  font.setPixelSize(look.fontPixels);
  font.setBold(look.bold);
  setFont(font);
  QPalette text = palette();
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    for (auto group : {QPalette::Active, QPalette::Inactive})
      text.setColor(group, role, toColor(look.textColor));  // disabled controls stay grey
  setPalette(text);

  widgets_ = buildWidgets(k_.window, this);
  // The diagram paints every pixel of its area each tick: Qt then leaves the page control's
  // frame and the window's background under it alone instead of painting them first.
  if (QWidget* diagram = widget(ControlId::Image1)) diagram->setAttribute(Qt::WA_OpaquePaintEvent);
  shownRevision_.resize(widgets_.size());
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const ControlKind kind = k_.window.spec(id).kind;
    if (kind == ControlKind::Form && formIndex_ < 0) formIndex_ = static_cast<int>(i);
    shownRevision_[i] = k_.window.state(id).revision;
    if (widgets_[i] != nullptr && widgets_[i] != this) bindWidget(id, widgets_[i]);
  }

  // A popup of the program (a list dropped open, a menu) takes the mouse and the keyboard
  // from a held button without telling it: the application's events show when one opens.
  qApp->installEventFilter(new PopupWatcher([this] { loseHold(); }, this));
  qApp->installEventFilter(new KeyRouter(
      this, [this](QWidget* receiver, QKeyEvent* event) { return routeKey(receiver, event); }));
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { runTick(); });
  showPosition();
}

MainWindow::~MainWindow() {
  // The search goes down through all levels, so the line edit inside a combo box is silenced too.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
}

void MainWindow::create(const HostStart& how) {
  host_.start(how);
  sync();
  armTimer();
}

void MainWindow::afterOperatorAction() {
  host_.afterOperatorAction();
  sync();
  armTimer();
}

void MainWindow::reshow(ControlId id) {
  // A choice the model refused (a control out of reach) shows the model's state again.
  QWidget* w = widget(id);
  if (w == nullptr) return;
  const QSignalBlocker blocker(w);
  showState(k_.window, id, w);
}

void MainWindow::loseHold() {
  if (!closed()) operatorAction([](WindowModel& w) { w.holdLost(); });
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
        if (!typedTextCounts(k_.window, id, typed)) return;
        operatorAction([id, &typed](WindowModel& w) { w.typeText(id, typed); });
      });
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
          !closed())
        operatorAction([id](WindowModel& w) { w.mouseDown(id); });
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !closed())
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

// The mouse on the buttons.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (auto* button = qobject_cast<QPushButton*>(watched)) {
    bool known = false;
    const int index = button->property(kControlIdProperty).toInt(&known);
    if (known) buttonEvent(button, static_cast<ControlId>(index), event);
  }
  return QWidget::eventFilter(watched, event);
}

ControlId MainWindow::controlOf(const QWidget* w) const {
  for (; w != nullptr && w != this; w = w->parentWidget()) {
    bool known = false;
    const int index = w->property(kControlIdProperty).toInt(&known);
    if (known) return static_cast<ControlId>(index);
  }
  return static_cast<ControlId>(std::max(formIndex_, 0));
}

void MainWindow::focusControl(ControlId id, Qt::FocusReason reason) {
  QWidget* target = widget(id);
  if (target == nullptr || target == this) return;
  if (auto* tabs = qobject_cast<QTabWidget*>(target)) {
    target = tabs->tabBar();
  } else if (auto* radio = dynamic_cast<RadioGroupWidget*>(target)) {
    // Tab enters a radio group at its chosen button; the arrow keys move within it.
    QAbstractButton* button = radio->group()->checkedButton();
    if (button == nullptr) button = radio->group()->button(0);
    if (button != nullptr) target = button;
  }
  target->setFocus(reason);
}

bool MainWindow::routeKey(QWidget* receiver, QKeyEvent* event) {
  if (closed() || resending_) return false;
  // Alt+F4 is the window's close; where a window manager takes it first, it closes the
  // window the same way.
  if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier) != 0) {
    close();
    return true;
  }
  const ControlId focused = controlOf(receiver);
  const KeyInput input = keyInputOf(*event);
  const KeyAction action = keyAction(k_.window, focused, input);
  switch (action) {
    case KeyAction::None:
      return false;
    case KeyAction::FocusNext:
    case KeyAction::FocusPrevious: {
      const bool backwards = action == KeyAction::FocusPrevious;
      focusControl(nextTabStop(k_.window, focused, backwards),
                   backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
      return true;
    }
    case KeyAction::NextPage:
    case KeyAction::PreviousPage: {
      const bool backwards = action == KeyAction::PreviousPage;
      const ControlId pages = pageControlFor(k_.window, focused);
      const ControlId sheet = pageAfter(k_.window, pages, backwards);
      if (sheet != pages) {
        const int index = k_.window.pageIndexOf(sheet);
        operatorAction([pages, index](WindowModel& w) { w.choose(pages, index); });
      }
      // The next Ctrl+Tab steps on from this page control.
      focusControl(pages, Qt::TabFocusReason);
      return true;
    }
    case KeyAction::ClickDefault: {
      const ControlId ok = k_.window.coverDefault();
      operatorAction([ok](WindowModel& w) { w.click(ok); });
      return true;
    }
    case KeyAction::Forward: {
      const char typed = forwardedKey(input);
      char key = typed;
      operatorAction([focused, &key](WindowModel& w) { key = w.keyPress(focused, key); });
      if (key == 0) return true;       // the handler swallowed it
      if (key == typed) return false;  // the widget takes the key as typed
      // The handler left another key: the widget gets that one instead.
      const QString text = fromCp1252(std::string(1, key));
      const Qt::Key code = key == '\r'   ? Qt::Key_Return
                           : key == '\b' ? Qt::Key_Backspace
                                         : Qt::Key(text.toUpper()[0].unicode());
      QKeyEvent replaced(QEvent::KeyPress, code, event->modifiers(), text);
      resending_ = true;
      QApplication::sendEvent(receiver, &replaced);
      resending_ = false;
      return true;
    }
  }
  return false;
}

bool MainWindow::focusNextPrevChild(bool next) {
  // Qt moves the focus on by itself too (a focused widget hidden): by the same rule as Tab.
  QWidget* focused = focusWidget();
  const ControlId from = controlOf(focused);
  const ControlId to = nextTabStop(k_.window, from, !next);
  QWidget* target = widget(to);
  if (target == nullptr || target == this || !target->isVisible() || !target->isEnabled())
    return QWidget::focusNextPrevChild(next);
  focusControl(to, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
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
    if (static_cast<int>(i) == formIndex_) showPosition();
    if (widgets_[i] == nullptr) continue;
    const QSignalBlocker blocker(widgets_[i]);
    showState(k_.window, id, widgets_[i]);
  }
}

void MainWindow::runTick() {
  if (ticking_) return;
  ticking_ = true;
  host_.tick();
  ticking_ = false;
  sync();
  armTimer();
}

void MainWindow::armTimer() {
  // A dialog of a tick runs an event loop: the next tick waits for this one's end.
  if (ticking_) return;
  const int waitMs = host_.msUntilTick();
  if (waitMs < 0) {
    timer_.stop();
  } else {
    timer_.start(waitMs);
  }
}

void MainWindow::showPosition() {
  if (formIndex_ < 0) return;
  const Geometry& g = k_.window.state(static_cast<ControlId>(formIndex_)).geometry;
  // This ends the circle with moveEvent: a move writes the position into the model, the next sync
  // may call here again, and the two are then equal.
  if (pos() == QPoint(g.left, g.top)) return;
  // The frame's size is used because move() and pos() count the frame as well.
  move(placeOnScreens(QPoint(g.left, g.top), frameGeometry().size()));
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (formIndex_ < 0) return;
  // The settings keep where the window stands, however it got there.
  const auto id = static_cast<ControlId>(formIndex_);
  // Changed as a copy, so the width and height in the model stay as they are.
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

void MainWindow::closeEvent(QCloseEvent* event) {
  host_.close();  // once: later calls do nothing
  timer_.stop();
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
  // A signal handler may call write but not Qt. If the pipe is full the byte is lost, which does
  // no harm: the bytes waiting there already wake the notifier.
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

void holdTerminationSignals() {
  // Threads started later inherit this mask, so none of them takes the signal early.
  const sigset_t set = terminationSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void closeOnTerminationSignals(QWidget* window) {
  // A descriptor from an earlier call makes a second call return at once.
  if (signalPipe[0] >= 0 || pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char bytes[16];
    // The pipe is read until it is empty, or the notifier would fire again for the rest; being
    // non-blocking, the last read fails instead of waiting.
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    window->close();
  });
  // The handlers go in after the pipe and notifier exist, since the handler writes to that pipe.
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
