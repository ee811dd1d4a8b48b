/*
 * Connects the controls of the diagram and cycle pages to the functions that do the work, and
 * fills both pages for their first showing. The handlers hold k by reference, so it must outlive
 * the window's bindings.
 */
#include "record/record_pages.h"

#include <array>

#include "record/cycle_program.h"
#include "record/trend_recorder.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kLastScrollPosition = 14;  // 15 windows of 60 s cover the 900 s of the store

}  // namespace

void bindRecordHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.setRange(kDiagramScrollBar, 0, kLastScrollPosition);
  w.bind(kDiagramScrollBar, ControlEvent::Change, [&k] { drawDiagram(k); });
  w.bind(kDiagramCompressSwitch, ControlEvent::Click, [&k] {
    // Stored before the redraw, because drawDiagram takes the view from the settings and not from
    // the switch.
    k.settings.diagramCompressed = k.window.state(kDiagramCompressSwitch).checked ? 1 : 0;
    drawDiagram(k);
  });
  w.bind(kDiagramClearButton, ControlEvent::Click, [&k] { clearDiagram(k); });
  w.bind(kDiagramExportButton, ControlEvent::Click, [&k] { exportRecording(k); });

  constexpr std::array kSetButtons = {C::Button46, C::Button47, C::Button48, C::Button49,
                                      C::Button50};
  constexpr std::array kDelayLists = {C::ComboBox20, C::ComboBox21, C::ComboBox22, C::ComboBox23,
                                      C::ComboBox24};
  bindCycleEntries(k);
  for (int n = 1; n <= 5; ++n) {
    // Rows count from 1 and the arrays from 0: n = 3 binds Button48 and ComboBox22. The handlers
    // copy n, since the loop variable is gone when they run.
    const auto i = static_cast<std::size_t>(n - 1);
    w.bind(kSetButtons[i], ControlEvent::Click, [&k, n] { setCyclePosition(k, n); });
    w.bind(kDelayLists[i], ControlEvent::Change, [&k, n] { chooseCycleDelay(k, n); });
  }
}

void showRecordPages(Kinexa& k) {
  drawDiagram(k);
  refreshCyclePage(k);
}

}  // namespace kinexa
