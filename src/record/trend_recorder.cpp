#include "record/trend_recorder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "base/bilingual_text.h"
#include "base/number_text.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"
#include "ui/picture_png.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kWidth = 600;   // plotting area x = 0 to 600
constexpr int kCentre = 200;  // speed and position about this line
constexpr int kBottom = 400;  // current and voltage upward from this line
constexpr int kSamplesPerSecond = 10;
constexpr int kWindowSamples = 600;  // one 60-second window
constexpr int kLastScrollPosition = 14;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kSilver = 0xC0C0C0;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kNavy = 0x000080;
constexpr std::uint32_t kGreen = 0x008000;
constexpr std::uint32_t kFuchsia = 0xFF00FF;

// Pixels per rpm of each speed scale (full scale ±30 to ±210 rpm).
constexpr std::array<float, 7> kSpeedFactors = {6.6666665f, 3.3333333f, 2.222222f, 1.666666f,
                                                1.333333f,  1.111111f,  0.952381f};
// Full scale of each position scale; the factor is 200 pixels over it.
constexpr std::array<int, 11> kPositionFullScale = {150,  300,   600,   900,   1500, 3000,
                                                    6000, 12000, 24000, 48000, 96000};
// Not rounded to single precision: in extended precision 30.0 V gives 399.9999 pixels in the
// normal view and 399.99999 (rounded to 400, the top) in the compressed one.
constexpr long double kVoltageFactorNormal = 1.333333L;
constexpr long double kVoltageFactorCompressed = 1.3333333L;

constexpr std::array<C, 7> kSpeedLabels = {C::Label72, C::Label74, C::Label75, C::Label73,
                                           C::Label76, C::Label77, C::Label78};
constexpr std::array<C, 7> kPositionLabels = {C::Label87, C::Label88, C::Label89, C::Label90,
                                              C::Label91, C::Label92, C::Label93};
constexpr std::array<C, 5> kCurrentLabels = {C::Label95, C::Label96, C::Label97, C::Label98,
                                             C::Label99};
constexpr std::array<C, 4> kVoltageLabels = {C::Label135, C::Label136, C::Label137, C::Label138};
constexpr std::array<C, 6> kTimeLabels = {C::Label80, C::Label81, C::Label82,
                                          C::Label83, C::Label84, C::Label85};
constexpr std::array<int, 7> kSpeedFullScale = {30, 60, 90, 120, 150, 180, 210};
constexpr std::array<int, 4> kCurrentFullScale = {2000, 4000, 8000, 16000};

// Grid, four curves of 600 segments and their pens: what one drawing puts on the canvas.
constexpr std::size_t kCanvasOps = 2 + 13 * 2 + 7 * 2 + 2 + 4 * (2 + kWidth) + 8;

float positionFactor(int range) {
  return static_cast<float>(200.0 / kPositionFullScale[static_cast<std::size_t>(range)]);
}

// The pixels of a sample: the product in extended precision, rounded to single precision and
// truncated toward zero. A product beyond any picture is held far outside it.
int pixels(std::int32_t sample, long double factor) {
  const float product = static_cast<float>(static_cast<long double>(sample) * factor);
  return static_cast<int>(std::clamp(product, -1.0e9f, 1.0e9f));
}

// A signed scale's labels, top to bottom: full scale, two thirds, one third, 0 and the same
// negated.
std::array<std::string, 7> signedScaleTexts(int fullScale) {
  const int values[7] = {fullScale,      fullScale * 2 / 3,  fullScale / 3, 0,
                         -fullScale / 3, -fullScale * 2 / 3, -fullScale};
  std::array<std::string, 7> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char text[16];
    std::snprintf(text, sizeof text, values[i] == 0 ? "%d" : "%+d", values[i]);
    texts[i] = text;
  }
  return texts;
}

std::array<std::string, 7> speedTexts(const TrendRecorder& r) {
  return signedScaleTexts(
      kSpeedFullScale[static_cast<std::size_t>(std::clamp(r.speedRange, 0, 6))]);
}
std::array<std::string, 7> positionTexts(const TrendRecorder& r) {
  return signedScaleTexts(
      kPositionFullScale[static_cast<std::size_t>(std::clamp(r.positionRange, 0, 10))]);
}
// Full scale down to 0 in quarters.
std::array<std::string, 5> currentTexts(const TrendRecorder& r) {
  const int full = kCurrentFullScale[static_cast<std::size_t>(std::clamp(r.currentRange, 0, 3))];
  std::array<std::string, 5> texts;
  for (std::size_t i = 0; i < texts.size(); ++i)
    texts[i] = std::to_string(full - full / 4 * static_cast<int>(i));
  return texts;
}
const std::array<std::string, 4> kVoltageTexts = {"+30", "+20", "+10", "0"};

// The time labels of a view: the first one and the seconds between them.
struct TimeScale {
  int first = 10;
  int step = 10;
};
std::array<std::string, 6> timeTexts(TimeScale t) {
  std::array<std::string, 6> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    char text[24];
    std::snprintf(text, sizeof text, "%d s", t.first + t.step * static_cast<int>(i));
    texts[i] = text;
  }
  return texts;
}

template <std::size_t N>
void writeLabels(Kinexa& k, const std::array<C, N>& labels,
                 const std::array<std::string, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) k.window.setCaption(labels[i], texts[i]);
}

void writeSpeedLabels(Kinexa& k) {
  writeLabels(k, kSpeedLabels, speedTexts(k.recorder));
}
void writePositionLabels(Kinexa& k) {
  writeLabels(k, kPositionLabels, positionTexts(k.recorder));
}
void writeCurrentLabels(Kinexa& k) {
  writeLabels(k, kCurrentLabels, currentTexts(k.recorder));
}

// White background and the silver grid, on a picture emptied for the drawing.
Picture& drawGrid(Kinexa& k) {
  Picture& p = k.window.drawPicture(kDiagramPicture);
  clearPicture(p, kWidth + 1, kBottom + 1);
  p.ops.reserve(kCanvasOps);
  setPen(p, kWhite, 1);
  fillRect(p, 0, 0, kWidth, kWidth, kWhite);
  setPen(p, kSilver, 1);
  for (int i = 0; i <= 12; ++i) {
    const int y = static_cast<int>(static_cast<float>(i * 33.3333333));
    moveTo(p, 0, y);
    lineTo(p, kWidth, y);
  }
  for (int x = 0; x <= kWidth; x += 100) {
    moveTo(p, x, 0);
    lineTo(p, x, kBottom);
  }
  return p;
}

// The time labels of the view the settings choose (normal: the scroll bar's minute;
// compressed: the whole recording in six steps).
TimeScale timeScale(const Kinexa& k) {
  if (k.settings.diagramCompressed > 0) {
    const int step =
        std::clamp(k.recorder.recorderSampleCount, 0, kRecorderMaxSamples) / kWindowSamples + 1;
    return {10 * step, 10 * step};
  }
  const int p = std::clamp(k.window.state(kDiagramScrollBar).position, 0, kLastScrollPosition);
  return {60 * p + 10, 10};
}

// Keeps the ranges within their tables, whatever a caller left in them.
void keepRangesValid(TrendRecorder& r) {
  r.speedRange = std::clamp(r.speedRange, 0, 6);
  r.positionRange = std::clamp(r.positionRange, 0, 10);
  r.currentRange = std::clamp(r.currentRange, 0, 3);
}

}  // namespace

void recordSample(Kinexa& k, std::int32_t position, std::int32_t speed, std::int32_t current,
                  std::int32_t voltage) {
  TrendRecorder& r = k.recorder;
  const int n = std::clamp(r.recorderSampleCount, 0, kRecorderMaxSamples);
  const auto at = [n](auto& array) { return array.begin() + n; };
  const auto end = [](auto& array) { return array.begin() + kRecorderLastEntry + 1; };
  r.speed[static_cast<std::size_t>(n)] = speed;
  r.current[static_cast<std::size_t>(n)] = current;
  // Position and voltage run on flat to the end of the store.
  std::fill(at(r.position), end(r.position), position);
  std::fill(at(r.voltage), end(r.voltage), voltage);
  if (n < kRecorderMaxSamples) {
    r.recorderSampleCount = n + 1;
    return;
  }
  // Full: every array moves down by one; the newest sample stays in the last entry as well.
  for (auto* array : {&r.position, &r.speed, &r.current, &r.voltage})
    std::copy(array->begin() + 1, end(*array), array->begin());
}

void drawDiagram(Kinexa& k) {
  TrendRecorder& r = k.recorder;
  WindowModel& w = k.window;
  keepRangesValid(r);
  const int count = std::clamp(r.recorderSampleCount, 0, kRecorderMaxSamples);
  const bool compressed = k.settings.diagramCompressed > 0;
  int start = 0;
  int step = 1;
  if (compressed) {
    step = count / kWindowSamples + 1;
  } else {
    start =
        kWindowSamples * std::clamp(w.state(kDiagramScrollBar).position, 0, kLastScrollPosition);
  }
  writeLabels(k, kTimeLabels, timeTexts(timeScale(k)));
  Picture& picture = drawGrid(k);
  if (count == 0) return;

  const auto entry = [&](int x) {
    return static_cast<std::size_t>(std::min(start + x * step, kRecorderLastEntry));
  };
  // One curve: 600 segments from its start point; `stepUp` sees each point's pixels and may
  // change the factor for the points that follow.
  const auto curve = [&](const auto& samples, std::uint32_t colour, int base, long double factor,
                         auto stepUp) {
    setPen(picture, colour, 1);
    moveTo(picture, 0, base);
    for (int x = 0; x < kWidth; ++x) {
      const int d = pixels(samples[entry(x)], factor);
      lineTo(picture, x, base - d);
      stepUp(d, factor);
    }
  };

  curve(r.speed, kRed, kCentre, kSpeedFactors[static_cast<std::size_t>(r.speedRange)],
        [&](int d, long double& factor) {
          if ((d > 200 || d < -200) && r.speedRange < 6) {
            ++r.speedRange;
            factor = kSpeedFactors[static_cast<std::size_t>(r.speedRange)];
            writeSpeedLabels(k);
          }
        });
  curve(r.position, kNavy, kCentre, positionFactor(r.positionRange),
        [&](int d, long double& factor) {
          if ((d > 200 || d < -200) && r.positionRange < 10) {
            ++r.positionRange;
            factor = positionFactor(r.positionRange);
            writePositionLabels(k);
          }
        });
  // A model that reports neither current nor voltage gets only speed and position.
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  if (k.link.modelCode != 0 && !hasValue(profile.current) && !hasValue(profile.voltage)) return;
  // At the last current scale a point above the top leaves the picture: halving once more
  // would leave the labels behind the curve.
  curve(r.current, kGreen, kBottom, r.currentScale, [&](int d, long double& factor) {
    if (d > 400 && r.currentRange < 3) {
      r.currentScale /= 2;
      ++r.currentRange;
      factor = r.currentScale;
      writeCurrentLabels(k);
    }
  });
  curve(r.voltage, kFuchsia, kBottom, compressed ? kVoltageFactorCompressed : kVoltageFactorNormal,
        [](int, long double&) {});
}

void clearDiagram(Kinexa& k) {
  TrendRecorder& r = k.recorder;
  drawGrid(k);
  for (auto* array : {&r.position, &r.speed, &r.current, &r.voltage})
    std::fill(array->begin(), array->begin() + kRecorderLastEntry + 1, 0);
  r.recorderSampleCount = 0;
  r.currentScale = 0.2f;
  // A changed position redraws the now empty diagram through the scroll bar's handler.
  k.window.setPosition(kDiagramScrollBar, 0);
  writeLabels(k, kTimeLabels, timeTexts({}));
  r.speedRange = 0;
  r.positionRange = 0;
  r.currentRange = 0;
  writeSpeedLabels(k);
  writePositionLabels(k);
  writeCurrentLabels(k);
}

std::string recordingCsv(const Kinexa& k) {
  const TrendRecorder& r = k.recorder;
  const int count = std::clamp(r.recorderSampleCount, 0, kRecorderMaxSamples);
  std::string csv;
  csv.reserve(64 + static_cast<std::size_t>(count) * 48);
  csv.append("sample,time_s,position,speed_rpm,current_mA,voltage_0.1V\r\n");
  for (int i = 0; i < count; ++i) {
    const auto n = static_cast<std::size_t>(i);
    char line[128];
    std::snprintf(line, sizeof line, "%d,%d.%d,%d,%d,%d,%d\r\n", i, i / kSamplesPerSecond,
                  i % kSamplesPerSecond, static_cast<int>(r.position[n]),
                  static_cast<int>(r.speed[n]), static_cast<int>(r.current[n]),
                  static_cast<int>(r.voltage[n]));
    csv.append(line);
  }
  return csv;
}

namespace {

bool endsWithPng(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = asciiLower(c);
  return tail == ".png";
}

constexpr int kLabelFontSize = 11;  // the window's default font
constexpr std::uint32_t kWindowNavy = 0x000080;

// A label of the page where the window shows it: in its box, aligned as the window aligns it
// (a scale's numbers to the right, a heading from its left), in its colour.
void drawLabel(Picture& p, const WindowModel& w, C id, const std::string& text) {
  const Geometry& g = w.state(id).geometry;
  const Look& look = w.spec(id).look;
  const std::uint32_t colour = look.fontColor;
  drawText(p, look.alignRight ? g.left + g.width : g.left,
           g.top + (g.height + kLabelFontSize) / 2 - 1, text,
           colour == kDefaultColor ? kWindowNavy : colour, kLabelFontSize, true,
           look.alignRight ? TextAnchor::End : TextAnchor::Start);
}

template <std::size_t N>
void drawLabels(Picture& p, const WindowModel& w, const std::array<C, N>& labels,
                const std::array<std::string, N>& texts) {
  for (std::size_t i = 0; i < N; ++i) drawLabel(p, w, labels[i], texts[i]);
}

}  // namespace

void drawDiagramExport(const Kinexa& k, Picture& out) {
  const WindowModel& w = k.window;
  const Geometry& area = w.state(kDiagramPicture).geometry;
  const Geometry& lastTime = w.state(kTimeLabels.back()).geometry;
  clearPicture(out, area.left + area.width + 1,
               std::max(area.top + area.height, lastTime.top + lastTime.height) + 1);
  fillRect(out, 0, 0, out.width, out.height, kWhite);
  // The diagram itself, moved to its place; a curve that leaves it ends at its edge, as on
  // the window, instead of running over the labels.
  const Picture& diagram = w.picture(kDiagramPicture);
  const auto inX = [&](int x) { return area.left + std::clamp(x, 0, area.width - 1); };
  const auto inY = [&](int y) { return area.top + std::clamp(y, 0, area.height - 1); };
  fillRect(out, area.left, area.top, area.left + area.width, area.top + area.height, kWhite);
  for (PictureOp op : diagram.ops) {
    if (op.kind == PictureOpKind::Pen) {
      out.ops.push_back(op);
      continue;
    }
    if (op.kind == PictureOpKind::Text) continue;  // the diagram has none
    op.x = inX(op.x);
    op.y = inY(op.y);
    if (op.kind != PictureOpKind::MoveTo && op.kind != PictureOpKind::LineTo) {
      op.x2 = area.left + std::clamp(op.x2, 0, area.width);
      op.y2 = area.top + std::clamp(op.y2, 0, area.height);
    }
    out.ops.push_back(op);
  }
  // The scales from the recorder's ranges, the time labels from the view.
  const TrendRecorder& r = k.recorder;
  for (C heading : {C::Label79, C::Label86, C::Label94, C::Label134})
    drawLabel(out, w, heading, w.state(heading).caption);
  drawLabels(out, w, kSpeedLabels, speedTexts(r));
  drawLabels(out, w, kPositionLabels, positionTexts(r));
  drawLabels(out, w, kCurrentLabels, currentTexts(r));
  drawLabels(out, w, kVoltageLabels, kVoltageTexts);
  drawLabels(out, w, kTimeLabels, timeTexts(timeScale(k)));
}

void exportRecording(Kinexa& k) {
  FileDialogSpec spec;
  spec.defaultExtension = "csv";
  spec.fileName = "*.csv";
  spec.filters = {"CSV (*.csv)", "PNG image (*.png)"};
  const std::string path = askSaveFileName(k, spec);
  if (path.empty()) return;
  Status written;
  if (endsWithPng(path)) {
    Picture picture;
    drawDiagramExport(k, picture);
    written = writePicturePng(picture, path);
  } else {
    const std::string csv = recordingCsv(k);
    written = writeFileAtomically(path, std::vector<std::uint8_t>(csv.begin(), csv.end()));
  }
  constexpr BilingualText<36> kSaved = {"  Diagramm gespeichert: %1", "  Diagram saved: %1"};
  constexpr BilingualText<36> kNotSaved = {"  Diagramm NICHT gespeichert: %1",
                                           "  Diagram NOT saved: %1"};
  const int language = k.settings.languageIndex;
  showMessage(k, written.ok() ? fillText(kSaved, language, {escapeControls(path)})
                              : fillText(kNotSaved, language, {pathFailure(path, written.text)}));
}

}  // namespace kinexa
