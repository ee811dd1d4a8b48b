// The desktop window as an operator uses it without the mouse, and its tab strips: Tab and
// Shift+Tab through the controls that take input, Ctrl+Tab between pages, Enter, Alt+F4, and
// tab strips that fit their texts in either language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/window_design.h"
#include "frontend/qt/main_window.h"
#include "frontend/qt/text_codec.h"
#include "frontend/qt/widgets.h"
#include "frontend/session.h"
#include "state/control_ids.h"
#include "ui/window_rules.h"

namespace kinexa::gui {
namespace {

using C = ControlId;

void runEventsFor(int milliseconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The control a widget belongs to: the nearest widget up its parents that stands for one.
ControlId controlOf(const QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    bool known = false;
    const int index = w->property(kControlIdProperty).toInt(&known);
    if (known) return static_cast<ControlId>(index);
  }
  return C::Form1;
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = settingsPath();
    const Status opened = frontend::openSession(options, session_);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window_ = std::make_unique<MainWindow>(*session_.k);
    window_->create();
    window_->show();
    window_->activateWindow();
    runEventsFor(50);
  }
  void TearDown() override {
    if (window_ && !window_->closed()) window_->close();
  }

  std::string settingsPath() const { return (dir_.path() + "/vtkx.ini").toStdString(); }
  WindowModel& model() { return *session_.window; }
  QWidget* widget(ControlId id) { return window_->widget(id); }
  ControlId focused() { return controlOf(QApplication::focusWidget()); }

  // The start panel's "OK", as the operator gets past it.
  void pastTheStartPanel() {
    qobject_cast<QPushButton*>(widget(C::Button53))->click();
    runEventsFor(20);
  }
  // A key pressed and let go where the keyboard's keys go: the focused widget.
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = window_.get();
    QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (QWidget* now = QApplication::focusWidget()) target = now;
    QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
    QApplication::sendEvent(target, &release);
    runEventsFor(5);
  }
  // The controls Tab (or Shift+Tab) visits from `start` until it comes back there.
  std::vector<ControlId> tabRound(ControlId start, bool backwards) {
    std::vector<ControlId> visited;
    for (int i = 0; i < 200; ++i) {
      if (backwards) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
      } else {
        key(Qt::Key_Tab);
      }
      visited.push_back(focused());
      if (visited.back() == start) break;
    }
    return visited;
  }
  int pageOf(ControlId pages) { return model().state(pages).itemIndex; }

  QTemporaryDir dir_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

bool takesNoFocus(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::Label:
    case ControlKind::Panel:
    case ControlKind::GroupBox:
    case ControlKind::Image:
    case ControlKind::StatusBar:
    case ControlKind::TabSheet:
    case ControlKind::Form:
    case ControlKind::Timer:
      return true;
    case ControlKind::Edit:
    case ControlKind::Memo:
      return spec.look.readOnly;
    default:
      return false;
  }
}

int designIndex(ControlId id) {
  return static_cast<int>(id);
}

// Tab goes round the controls that take input, forwards in design order (down the page), and
// never stops in a read-only value field; Shift+Tab goes the same round backwards.
TEST_F(KeyboardTest, TabRunsForwardsThroughTheControlsThatTakeInput) {
  pastTheStartPanel();
  widget(C::Memo52)->setFocus();
  runEventsFor(5);
  ASSERT_EQ(focused(), C::Memo52);

  const std::vector<ControlId> forwards = tabRound(C::Memo52, false);
  ASSERT_EQ(forwards.back(), C::Memo52) << "Tab never came back";
  ASSERT_GE(forwards.size(), 3u);
  // "neuer Sollwert", then its "Set".
  EXPECT_EQ(forwards.front(), C::Button2);
  int wraps = 0;
  int previous = designIndex(C::Memo52);
  for (ControlId id : forwards) {
    const ControlSpec& spec = model().spec(id);
    SCOPED_TRACE(spec.name);
    EXPECT_FALSE(takesNoFocus(spec));
    EXPECT_TRUE(model().reachable(id));
    if (designIndex(id) < previous) ++wraps;
    previous = designIndex(id);
  }
  EXPECT_EQ(wraps, 1) << "Tab runs in design order and wraps once";
  // The live values on the page are read-only: Tab passes them by.
  for (ControlId readOnly : {C::Memo1, C::Memo47, C::Memo2, C::Memo89})
    EXPECT_EQ(std::count(forwards.begin(), forwards.end(), readOnly), 0)
        << model().spec(readOnly).name;

  const std::vector<ControlId> backwards = tabRound(C::Memo52, true);
  std::vector<ControlId> reversed(forwards.rbegin() + 1, forwards.rend());
  reversed.push_back(C::Memo52);
  EXPECT_EQ(backwards, reversed);
}

// A focused control the program hides passes the focus on as Tab would, not to a read-only
// field or into another page.
TEST_F(KeyboardTest, AHiddenFocusedControlPassesTheFocusOnAsTabWould) {
  pastTheStartPanel();
  widget(C::Button2)->setFocus();
  runEventsFor(5);
  ASSERT_EQ(focused(), C::Button2);
  const ControlId next = nextTabStop(model(), C::Button2, false);
  model().setVisible(C::Button2, false);
  window_->sync();
  runEventsFor(5);
  EXPECT_EQ(focused(), next);
  EXPECT_FALSE(model().spec(focused()).look.readOnly);
}

// While the start panel covers the window, Tab keeps to its "OK" and Enter presses it.
TEST_F(KeyboardTest, TheStartPanelKeepsTheKeyboardAndEnterPressesItsOk) {
  ASSERT_TRUE(model().covered());
  for (int i = 0; i < 3; ++i) {
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), C::Button53);
  }
  key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pageOf(C::PageControl1), 0) << "no page changes behind the panel";
  key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_FALSE(model().covered());
  EXPECT_FALSE(widget(C::Panel1)->isVisible());
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the page control that holds the focus, the
// main one when the focus is in none but it, wrapping at the ends; the model hears each as the
// operator's choice of the page.
TEST_F(KeyboardTest, CtrlTabTurnsThePagesOfThePageControlThatHoldsTheFocus) {
  pastTheStartPanel();
  widget(C::Memo52)->setFocus();
  runEventsFor(5);
  const struct {
    Qt::Key key;
    int mainPage;
  } mainSteps[] = {{Qt::Key_Tab, 1},     {Qt::Key_Tab, 2},     {Qt::Key_Backtab, 1},
                   {Qt::Key_Backtab, 0}, {Qt::Key_Backtab, 5}, {Qt::Key_Tab, 0}};
  for (const auto& step : mainSteps) {
    const Qt::KeyboardModifiers mods =
        step.key == Qt::Key_Backtab ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    key(step.key, mods);
    SCOPED_TRACE(step.mainPage);
    EXPECT_EQ(pageOf(C::PageControl1), step.mainPage);
    auto* tabs = qobject_cast<QTabWidget*>(widget(C::PageControl1));
    const ControlId sheets[] = {C::TabSheet1, C::TabSheet2, C::TabSheet3,
                                C::TabSheet5, C::TabSheet4, C::TabSheet6};
    EXPECT_EQ(controlOf(tabs->currentWidget()), sheets[step.mainPage]);
  }

  // The focus in a parameter page: the sub-pages turn, the main page stays.
  key(Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(pageOf(C::PageControl1), 1);
  ControlId sheet{};
  ASSERT_TRUE(model().sheetOnShow(C::PageControl2, sheet));
  ControlId entry{};
  for (const ControlSpec& spec : windowDesign())
    if (spec.parent == sheet && !takesNoFocus(spec) && model().reachable(spec.id)) {
      entry = spec.id;
      break;
    }
  ASSERT_NE(designIndex(entry), 0);
  widget(entry)->setFocus();
  runEventsFor(5);
  const int subPage = pageOf(C::PageControl2);
  key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pageOf(C::PageControl2), subPage + 1);
  key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pageOf(C::PageControl2), subPage + 2);
  key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pageOf(C::PageControl2), subPage + 1);
  EXPECT_EQ(pageOf(C::PageControl1), 1);
}

// Enter in a parameter's entry field presses no "Set": no key writes to the drive.
TEST_F(KeyboardTest, EnterInAnEntryFieldPressesNoSet) {
  pastTheStartPanel();
  int setClicks = 0;
  model().bind(C::Button2, ControlEvent::Click, [&setClicks] { ++setClicks; });
  widget(C::Memo52)->setFocus();
  qobject_cast<QLineEdit*>(widget(C::Memo52))->selectAll();  // over the field's "0"
  runEventsFor(5);
  for (const char* typed : {"1", "2"}) key(Qt::Key(typed[0]), Qt::NoModifier, typed);
  key(Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(model().state(C::Memo52).caption, "12");
  EXPECT_EQ(setClicks, 0);
  EXPECT_EQ(focused(), C::Memo52);
}

// A key typed into a field goes to its key handler first, which may swallow it or leave another
// key for the field; keys that give no character never reach the handler.
TEST_F(KeyboardTest, TypedKeysGoToTheKeyHandlerFirst) {
  pastTheStartPanel();
  std::string seen;
  model().bindKey(C::Memo52, [&seen](char& k) {
    seen += k;
    if (k == 'x') k = 0;
    if (k == 'a') k = '7';
  });
  widget(C::Memo52)->setFocus();
  qobject_cast<QLineEdit*>(widget(C::Memo52))->selectAll();
  runEventsFor(5);
  const struct {
    Qt::Key key;
    const char* text;
  } keys[] = {{Qt::Key_X, "x"},   {Qt::Key_A, "a"}, {Qt::Key_5, "5"},
              {Qt::Key_Left, ""}, {Qt::Key_F2, ""}, {Qt::Key_Home, ""}};
  for (const auto& k : keys) key(k.key, Qt::NoModifier, k.text);
  EXPECT_EQ(seen, "xa5");
  EXPECT_EQ(model().state(C::Memo52).caption, "75");
  EXPECT_EQ(qobject_cast<QLineEdit*>(widget(C::Memo52))->text(), "75");
}

// Alt+F4 closes the window as its close box does: the core's close runs once and saves the
// settings; a later close does nothing more.
TEST_F(KeyboardTest, AltF4ClosesTheWindowOnce) {
  pastTheStartPanel();
  widget(C::Memo52)->setFocus();
  runEventsFor(5);
  key(Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(window_->closed());
  EXPECT_FALSE(window_->isVisible());
  ASSERT_TRUE(std::filesystem::exists(settingsPath()));
  std::filesystem::remove(settingsPath());
  window_->show();
  window_->close();
  EXPECT_FALSE(std::filesystem::exists(settingsPath())) << "the settings were saved twice";
}

// After a language switch every tab of the page controls is as wide as its new text: none is
// cut off, whichever page was on show when the language changed.
TEST_F(KeyboardTest, TabStripsTakeTheWidthsOfTheirNewTexts) {
  pastTheStartPanel();
  const auto fits = [&](ControlId pages) {
    auto* tabs = qobject_cast<QTabWidget*>(widget(pages));
    QTabBar* bar = tabs->tabBar();
    for (int tab = 0; tab < bar->count(); ++tab) {
      if (!bar->isTabVisible(tab)) continue;
      SCOPED_TRACE(bar->tabText(tab).toStdString());
      EXPECT_GE(bar->tabRect(tab).width(), bar->fontMetrics().horizontalAdvance(bar->tabText(tab)));
      EXPECT_LE(bar->tabRect(tab).right(), tabs->width());
      if (tab + 1 < bar->count() && bar->isTabVisible(tab + 1)) {
        EXPECT_LE(bar->tabRect(tab).right(), bar->tabRect(tab + 1).left());
      }
    }
  };
  // The language is chosen on the settings page; the parameter pages are not on show then.
  fits(C::PageControl1);
  for (const int language : {1, 0, 1}) {
    SCOPED_TRACE(language);
    model().choose(C::PageControl1, 5);
    window_->sync();
    runEventsFor(10);
    auto* languages = qobject_cast<QComboBox*>(widget(C::ComboBox1));
    languages->setCurrentIndex(language);
    emit languages->activated(language);
    runEventsFor(10);
    fits(C::PageControl1);
    model().choose(C::PageControl1, 1);
    window_->sync();
    runEventsFor(10);
    fits(C::PageControl1);
    fits(C::PageControl2);
  }
  auto* sub = qobject_cast<QTabWidget*>(widget(C::PageControl2));
  EXPECT_EQ(sub->tabText(sub->indexOf(widget(C::TabSheet13))), " Controler parameters ");
}

}  // namespace
}  // namespace kinexa::gui
