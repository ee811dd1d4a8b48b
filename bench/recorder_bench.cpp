// kinexa-bench recorder: the cost of one sample with its drawing, against the 100 ms tick it
// must fit in. The store is full (so every sample also shifts the four arrays) and the
// diagram page is shown; the time is the real time of recordSample plus drawDiagram.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/main_window.h"
#include "app/window_design.h"
#include "platform/clock.h"
#include "record/trend_recorder.h"
#include "report/report_diagram.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"

namespace kinexa::bench {

int recorderMain(int argc, char** argv) {
  int rounds = 500;
  if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));
  VirtualClock clock;
  sim::SimulatedDrive drive(1);
  sim::SimSerialDevice device(clock, drive, "sim");
  WindowModel window(windowDesign());
  Kinexa k(device, clock, window);
  createMainWindow(k);
  window.setItemIndex(ControlId::PageControl1, 2);  // "Diagramme"
  // A full store of a drive swinging back and forth.
  const auto sampleAt = [](int i, std::int32_t& position, std::int32_t& speed,
                           std::int32_t& current, std::int32_t& voltage) {
    position = (i * 37) % 20000 - 10000;
    speed = (i * 13) % 400 - 200;
    current = (i * 7) % 3000;
    voltage = 240 + i % 7;
  };
  std::int32_t p = 0, s = 0, c = 0, v = 0;
  for (int i = 0; i < 8999; ++i) {
    sampleAt(i, p, s, c, v);
    recordSample(k, p, s, c, v);
  }
  window.scroll(ControlId::ScrollBar1, 7);
  drawDiagram(k);
  RealClock real;
  const std::int64_t startUs = real.nowUs();
  for (int i = 0; i < rounds; ++i) {
    sampleAt(9000 + i, p, s, c, v);
    recordSample(k, p, s, c, v);
    drawDiagram(k);
  }
  const double perSampleUs = static_cast<double>(real.nowUs() - startUs) / rounds;
  std::printf(
      "recorder: %d samples with drawing, %.1f us each (%zu picture operations), %.4f of "
      "the 100 ms tick\n",
      rounds, perSampleUs, window.picture(ControlId::Image1).ops.size(), perSampleUs / 100000.0);

  // The picture lists of a full diagram alone, each against 1 ms: the window's diagram, the
  // export's diagram with its labels, and the service report's diagram of the whole store.
  const auto timeUs = [&](auto draw) {
    const std::int64_t from = real.nowUs();
    for (int i = 0; i < rounds; ++i) draw();
    return static_cast<double>(real.nowUs() - from) / rounds;
  };
  const double windowUs = timeUs([&] { drawDiagram(k); });
  Picture exported;
  const double exportUs = timeUs([&] { drawDiagramExport(k, exported); });
  ServiceReport report;
  for (int i = 0; i < 8999; ++i) {
    sampleAt(i, p, s, c, v);
    report.recording.position.push_back(p);
    report.recording.speed.push_back(s);
    report.recording.current.push_back(c);
    report.recording.voltage.push_back(v);
  }
  Picture reportPicture;
  const double reportUs = timeUs([&] { drawReportDiagram(report, reportPicture); });
  std::printf(
      "pictures of a full diagram (limit 1000 us each): window %.1f us (%zu operations), export "
      "%.1f us (%zu), report %.1f us (%zu)\n",
      windowUs, window.picture(ControlId::Image1).ops.size(), exportUs, exported.ops.size(),
      reportUs, reportPicture.ops.size());
  return windowUs < 1000 && exportUs < 1000 && reportUs < 1000 ? 0 : 1;
}

}  // namespace kinexa::bench
