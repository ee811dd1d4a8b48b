// The front ends' contract run against the Qt window: every case of ui/front_end_contract.h
// through a probe that reads the real widgets and acts on them as the operator would.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "frontend/qt/main_window.h"
#include "frontend/qt/qt_dialogs.h"
#include "frontend/qt/text_codec.h"
#include "frontend/qt/widgets.h"
#include "frontend/session.h"
#include "ui/front_end_contract.h"

namespace kinexa::gui {
namespace {

// Runs two sets of shared contract cases as parameterised tests on a live MainWindow backed by a
// simulated session. A fixture opens the session in a temporary folder, builds and shows the
// window, and hands the case the core objects it needs and a probe. The probe finds widgets by
// ControlId, casts them to their Qt kind and turns what they show into plain values. Its actions
// are synthetic events or direct widget calls, often followed by a short run of the event loop so
// that their effects have landed before the next read. After a change in the model,
// copyRevisions() has to bring the widgets up to date before they are read.
Geometry geometryOf(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

// Works through events for at least 20 ms instead of making a single pass, because showing,
// activating and focusing can bring on further events.
void settle() {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < 20) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Keeps only a reference, so the window must outlive the probe. Apart from exists(), the reads and
// actions on a control expect a widget for the id, and many use the result of a cast unchecked: a
// case must name a control of the kind the call is meant for.
class QtProbe final : public contract::FrontEndProbe {
 public:
  explicit QtProbe(MainWindow& window) : window_(window) {}

  void copyRevisions() override { window_.sync(); }
  bool exists(ControlId id) override { return window_.widget(id) != nullptr; }

  // The first matching kind decides. The window and the tab sheets come before the casts because
  // their text is not in a text property of their kind: it is the window title and the caption on
  // the tab. A kind not listed gives an empty string.
  std::string shownText(ControlId id) override {
    QWidget* w = window_.widget(id);
    if (w == &window_) return toCp1252(w->windowTitle());
    if (auto* tabs = tabsOf(id)) return toCp1252(tabs->tabText(tabs->indexOf(w)));
    // The panels come back as one text with a line break between them, so "a" and "b" read as
    // "a\nb".
    if (auto* bar = dynamic_cast<StatusBarWidget*>(w))
      return fromDisplayText(bar->texts().join('\n'));
    if (auto* group = qobject_cast<QGroupBox*>(w)) return toCp1252(group->title());
    if (auto* label = qobject_cast<QLabel*>(w)) return fromDisplayText(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return toCp1252(button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return toCp1252(edit->text());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return fromDisplayText(memo->toPlainText());
    if (auto* combo = qobject_cast<QComboBox*>(w)) return toCp1252(combo->currentText());
    return {};
  }

  std::vector<std::string> shownItems(ControlId id) override {
    std::vector<std::string> items;
    QWidget* w = window_.widget(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < combo->count(); ++i) items.push_back(toCp1252(combo->itemText(i)));
    } else if (auto* radio = dynamic_cast<RadioGroupWidget*>(w)) {
      for (const QString& item : radio->items()) items.push_back(toCp1252(item));
    }
    return items;
  }

  // -1 stands for no selection in a combo box and also for a control that is not a list.
  int shownIndex(ControlId id) override {
    QWidget* w = window_.widget(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
    if (auto* radio = dynamic_cast<RadioGroupWidget*>(w)) return radio->index();
    return -1;
  }

  ControlId shownSheet(ControlId pages) override {
    auto* tabs = qobject_cast<QTabWidget*>(window_.widget(pages));
    // Relies on the id stored as a property on each page; a page without it would read as id 0.
    return static_cast<ControlId>(tabs->currentWidget()->property(kControlIdProperty).toInt());
  }

  bool shownEnabled(ControlId id) override { return window_.widget(id)->isEnabled(); }
  bool shownVisible(ControlId id) override {
    QWidget* w = window_.widget(id);
    // QTabWidget hides the pages behind the current one, so a sheet's own hidden flag would call a
    // background sheet invisible. Its tab gives the real answer.
    if (auto* tabs = tabsOf(id)) return tabs->isTabVisible(tabs->indexOf(w));
    // isHidden() looks at the control's own flag, so a control on a background page still counts
    // as visible; isVisible() would also depend on its parents.
    return !w->isHidden();
  }
  bool shownChecked(ControlId id) override {
    auto* box = qobject_cast<QCheckBox*>(window_.widget(id));
    return box != nullptr && box->isChecked();
  }
  int shownPosition(ControlId id) override {
    return qobject_cast<QScrollBar*>(window_.widget(id))->value();
  }
  std::string shownHint(ControlId id) override {
    return fromDisplayText(window_.widget(id)->toolTip());
  }
  Geometry shownPlace(ControlId id) override { return geometryOf(window_.widget(id)->geometry()); }

  std::vector<Geometry> shownParts(ControlId id) override {
    std::vector<Geometry> parts;
    QWidget* w = window_.widget(id);
    if (auto* radio = dynamic_cast<RadioGroupWidget*>(w)) {
      // Counts on button ids that run from 0 without a gap: the first id without a button ends the
      // list.
      for (int i = 0; radio->group()->button(i) != nullptr; ++i)
        parts.push_back(geometryOf(radio->group()->button(i)->geometry()));
    } else if (dynamic_cast<StatusBarWidget*>(w) != nullptr) {
      QList<QLabel*> panels = w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
      // The child list does not follow the place on screen, so the panels are sorted by their left
      // edge to be reported from left to right.
      std::sort(panels.begin(), panels.end(),
                [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
      for (const QLabel* panel : panels) parts.push_back(geometryOf(panel->geometry()));
    }
    return parts;
  }

  bool hasFocus(ControlId id) override {
    settle();
    QWidget* focused = QApplication::focusWidget();
    QWidget* w = window_.widget(id);
    // A container also counts as focused when a widget inside it holds the focus.
    return focused != nullptr && (focused == w || w->isAncestorOf(focused));
  }

  // Asks a throwaway label in the control's font, so the sizes are Qt's own and the real widget
  // stays untouched. wrapWidth matters only for a text that labelWraps() lets wrap; the width
  // returned is the size hint's in both cases.
  TextExtent measure(ControlId id, const std::string& text, int wrapWidth) override {
    QLabel probe;
    probe.setFont(window_.widget(id)->font());
    // Without this, QLabel could take a text with tags in it for rich text and measure it
    // differently.
    probe.setTextFormat(Qt::PlainText);
    probe.setText(toDisplayText(text));
    probe.setWordWrap(labelWraps(text));
    const QSize hint = probe.sizeHint();
    return {hint.width(), probe.wordWrap() ? probe.heightForWidth(wrapWidth) : hint.height()};
  }
  int lineHeight(ControlId id) override { return window_.widget(id)->fontMetrics().height(); }

  // A button clicked with the mouse (pressed and let go over it); a check box by its toggle.
  void click(ControlId id) override {
    QWidget* w = window_.widget(id);
    if (qobject_cast<QPushButton*>(w) == nullptr) {
      qobject_cast<QAbstractButton*>(w)->click();
      return;
    }
    // Press and release both land at the centre, so Qt emits pressed, released and clicked in
    // turn, as for a real click.
    press(id);
    mouse(w, QEvent::MouseButtonRelease, QRectF(w->rect()).center());
  }
  void press(ControlId id) override {
    QWidget* w = window_.widget(id);
    mouse(w, QEvent::MouseButtonPress, QRectF(w->rect()).center());
  }
  // Let go beside the button, as the Win32 probe does.
  void release(ControlId id) override {
    QWidget* w = window_.widget(id);
    // Outside the button Qt emits released but not clicked. For a button of 75 by 25 the point is
    // (79, 29).
    mouse(w, QEvent::MouseButtonRelease, QPointF(w->width() + 4, w->height() + 4));
  }

  void choose(ControlId id, int index) override {
    QWidget* w = window_.widget(id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      combo->setCurrentIndex(index);
      // setCurrentIndex() does not emit activated, which Qt keeps for a choice by the user, so the
      // signal is sent by hand. It goes out even if the index was already current.
      emit combo->activated(index);
    } else if (auto* radio = dynamic_cast<RadioGroupWidget*>(w)) {
      radio->group()->button(index)->click();
    } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      // The operator clicks the index-th tab that shows.
      for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabs->isTabVisible(tab)) continue;
        // The index counts down over visible tabs only. With tab 1 of 0 to 3 hidden, index 1 drops
        // to 0 at tab 0, skips tab 1 and selects tab 2; after that it is negative and matches no
        // further tab.
        if (index-- == 0) tabs->setCurrentIndex(tab);
      }
    }
  }

  // Keys go to the control with the focus: the operator clicks into the field first.
  void typeKeys(ControlId id, const std::string& keys) override {
    QWidget* target = focusedKeyTarget(id);
    for (char key : keys) {
      const QString text = fromCp1252(std::string(1, key));
      // Qt's codes for letters are those of the capitals, so "a" is sent as Key_A with the text
      // "a". Return has a code of its own that this does not produce; commitText() sends it.
      QKeyEvent press(QEvent::KeyPress, Qt::Key(text.toUpper()[0].unicode()), Qt::NoModifier, text);
      QApplication::sendEvent(target, &press);
    }
  }

  void commitText(ControlId id) override {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(focusedKeyTarget(id), &enter);
  }

  void scrollTo(ControlId id, int position) override {
    // Qt clamps the position to the bar's range and signals nothing if the value stays the same.
    qobject_cast<QScrollBar*>(window_.widget(id))->setValue(position);
  }

  void keyDown(Key key) override { sendKey(QEvent::KeyPress, key); }
  void keyUp(Key key) override { sendKey(QEvent::KeyRelease, key); }

  void pressChord(Chord chord) override {
    // Indexed by the value of Chord, so the rows must stay in the order of that enum.
    static const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    } chords[] = {{Qt::Key_Tab, Qt::ControlModifier},
                  {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
                  {Qt::Key_F4, Qt::AltModifier}};
    const auto& c = chords[static_cast<int>(chord)];
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      // Looked up anew for the release, because the press may have moved the focus, as a change of
      // page does.
      QWidget* target = QApplication::focusWidget();
      if (target == nullptr) target = &window_;
      QKeyEvent event(type, c.key, c.modifiers);
      QApplication::sendEvent(target, &event);
    }
    settle();
  }

  // A click on the scroll bar's arrow or trough is the bar's step or page action.
  void scrollStep(ControlId bar, bool page, bool forwards) override {
    auto* scroll = qobject_cast<QScrollBar*>(window_.widget(bar));
    // Unlike setValue(), this also emits actionTriggered, as the operator's click does.
    scroll->triggerAction(
        page ? (forwards ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub)
             : (forwards ? QAbstractSlider::SliderSingleStepAdd
                         : QAbstractSlider::SliderSingleStepSub));
  }

  Geometry clientArea() override { return {0, 0, window_.width(), window_.height()}; }

  // The font as the system resolved it: the family found, not the one asked for.
  ShownFont shownFont(ControlId id) override {
    QWidget* w = window_.widget(id);
    const QFontInfo info(w->font());
    // Read through the widget's own foreground role, since buttons and labels take their text
    // colour from different palette roles.
    const QColor color = w->palette().color(w->foregroundRole());
    // The mask drops the alpha byte: 0xFF000080 becomes 0x000080.
    return {info.family().toStdString(), info.pixelSize(), info.bold(),
            static_cast<std::uint32_t>(color.rgb() & 0xFFFFFF)};
  }

  int dropDownItems(ControlId list) override {
    return qobject_cast<QComboBox*>(window_.widget(list))->maxVisibleItems();
  }

  std::uint32_t shownPixel(ControlId image, int x, int y) override {
    // grab() renders the widget by itself, so the pixel is that of the image even when another
    // widget covers it on screen.
    const QImage painted = window_.widget(image)->grab().toImage();
    return static_cast<std::uint32_t>(painted.pixel(x, y) & 0xFFFFFF);
  }

  bool windowClosed() override { return window_.closed(); }

  void clickAt(ControlId id) override {
    QWidget* w = window_.widget(id);
    const QPoint at = w->mapTo(&window_, w->rect().center());
    // The click goes to whatever lies on top at the control's centre, which may be a panel
    // covering it; click() would reach the control regardless.
    QWidget* target = window_.childAt(at);
    if (target == nullptr) target = &window_;
    const QPointF local = target->mapFrom(&window_, at);
    mouse(target, QEvent::MouseButtonPress, local);
    mouse(target, QEvent::MouseButtonRelease, local);
  }

  // Expects press() before it. The move carries the held left button but no button of its own, and
  // a pushed button pops up and emits released once the mouse is outside.
  void slideOff(ControlId id) override {
    QWidget* w = window_.widget(id);
    const QPointF off(w->width() + 10, w->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, off, w->mapToGlobal(off), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  }

  // A popup list opens (it takes the mouse and the keyboard), and closes again.
  void captureElsewhere() override {
    // popup() returns at once, where exec() would wait for a choice, so the menu can be closed
    // from here.
    QMenu menu(&window_);
    menu.addAction("x");
    menu.popup(window_.mapToGlobal(QPoint(20, 20)));
    settle();
    menu.close();
    settle();
  }

  void deactivate() override {
    // Held in a member so that the other window stays open and active after this call, until
    // restore().
    other_ = std::make_unique<QWidget>();
    other_->resize(100, 100);
    other_->show();
    other_->activateWindow();
    settle();
  }

  void minimise() override {
    window_.showMinimized();
    settle();
  }

  // The warning box of the front end's dialogs, answered with Cancel once it shows.
  void openDialog() override {
    QtDialogs dialogs(&window_);
    // Set before the box opens, so that it can fire while confirmWarning() waits for the answer.
    // If no modal window is up by then, it does nothing.
    QTimer::singleShot(100, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    dialogs.confirmWarning("?");
    settle();
  }

  void restore() override {
    // Undoes deactivate() and minimise() alike. The other window goes first, so that it no longer
    // competes for the activation.
    other_.reset();
    if (window_.isMinimized()) window_.showNormal();
    window_.activateWindow();
    settle();
  }

  // Handles events instead of sleeping, so the window's own timers fire during the wait.
  void runFor(int ms) override {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

 private:
  // QTabWidget keeps its pages in an inner stack, so the tab widget is a page's grandparent, not
  // its parent. The index check rules out other widgets at the same depth; for anything but a page
  // the result is null.
  QTabWidget* tabsOf(ControlId id) {
    QWidget* w = window_.widget(id);
    QWidget* stack = w->parentWidget();
    auto* tabs = qobject_cast<QTabWidget*>(stack != nullptr ? stack->parentWidget() : nullptr);
    return tabs != nullptr && tabs->indexOf(w) >= 0 ? tabs : nullptr;
  }
  // The widget that takes a control's typed keys, given the focus as a click into it would.
  QWidget* focusedKeyTarget(ControlId id) {
    QWidget* w = window_.widget(id);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit() != nullptr)
      w = combo->lineEdit();
    // A disabled control cannot take the focus; it is still returned, and the keys are sent to it
    // without.
    if (w->isEnabled() && QApplication::focusWidget() != w) {
      // The mouse reason keeps a line edit from selecting its whole text, as it does when reached
      // by Tab, so typed keys do not replace what is there.
      w->setFocus(Qt::MouseFocusReason);
      QApplication::processEvents();
    }
    return w;
  }

  // The point is in the widget's own coordinates. A release reports no button as held, because Qt
  // gives the state after the event.
  static void mouse(QWidget* w, QEvent::Type type, QPointF at) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }

  // Where the keyboard's keys go: the focused control, else the window.
  void sendKey(QEvent::Type type, Key key) {
    // Indexed by the value of Key, so the rows must stay in the order of that enum.
    static const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      const char* text;
    } keys[] = {{Qt::Key_Tab, Qt::NoModifier, "\t"},
                {Qt::Key_Backtab, Qt::ShiftModifier, ""},
                {Qt::Key_Space, Qt::NoModifier, " "},
                {Qt::Key_Return, Qt::NoModifier, "\r"}};
    const auto& k = keys[static_cast<int>(key)];
    // Taken at the time of the event, so a key's release can reach another widget than its press
    // if the focus moved in between.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = &window_;
    QKeyEvent event(type, k.key, k.modifiers, QString::fromLatin1(k.text));
    QApplication::sendEvent(target, &event);
    settle();
  }

  MainWindow& window_;
  std::unique_ptr<QWidget> other_;  // the window made active instead of ours
};

// The window on a simulated QM11 with a settings file of its own; `started` also builds it as
// the program does (the start panel's wall, the tick schedule).
template <typename Case>
class QtWindowFixture : public ::testing::TestWithParam<Case> {
 protected:
  // A failed ASSERT leaves only this function, but as a fatal failure during SetUp it also keeps
  // the test body from running, so no probe is built on a null window.
  void open(bool started) {
    ASSERT_TRUE(dir_.isValid());
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (dir_.path() + "/vtkx.ini").toStdString();
    const Status opened = frontend::openSession(options, session_);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window_ = std::make_unique<MainWindow>(*session_.k);
    if (started) window_->create();
    window_->show();
    window_->activateWindow();
    settle();
  }

  // The order matters: members are destroyed from the last to the first, so the window goes before
  // the session it refers to, and the folder with the settings file goes last.
  QTemporaryDir dir_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

class QtContract : public QtWindowFixture<contract::ContractCase> {
 protected:
  void SetUp() override { open(false); }
};

TEST_P(QtContract, Holds) {
  QtProbe probe(*window_);
  GetParam().run(*session_.window, probe);
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QtContract, ::testing::ValuesIn(contract::contractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole window as the program makes it, against the simulated drive.
class QtSessionContract : public QtWindowFixture<contract::SessionCase> {
 protected:
  void SetUp() override { open(true); }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no window yet.
    if (window_) window_->close();
  }
};

TEST_P(QtSessionContract, Holds) {
  QtProbe probe(*window_);
  GetParam().run(*session_.k, *session_.drive, probe);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtSessionContract, ::testing::ValuesIn(contract::sessionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kinexa::gui
