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
