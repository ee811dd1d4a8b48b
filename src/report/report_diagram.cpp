#include "report/report_diagram.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "report/report_html.h"
#include "state/windows1252.h"

namespace kinexa {

namespace {

constexpr int kWidth = 720;
constexpr int kLeft = 78;  // room for the scale labels
constexpr int kRight = 12;
constexpr int kTop = 18;  // room for the first curve's name
constexpr int kStripHeight = 92;
constexpr int kStripGap = 22;
constexpr int kAxisHeight = 34;
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kSamplesPerSecond = 10;

constexpr std::uint32_t kFrame = 0x808080;
constexpr std::uint32_t kGrid = 0xD8D8D8;

struct Curve {
  const std::vector<std::int32_t>* samples;
  int divisor;  // 10: the drive's unit is a tenth
  std::uint32_t colour;
  const char* german;
  const char* english;
};

std::string valueText(long long value, int divisor) {
  char text[32];
  if (divisor == 10) {
    std::snprintf(text, sizeof text, "%s%lld.%lld", value < 0 ? "-" : "",
                  (value < 0 ? -value : value) / 10, (value < 0 ? -value : value) % 10);
  } else {
    std::snprintf(text, sizeof text, "%lld", value);
  }
  return text;
}

// Seconds between time ticks: at most about ten ticks over the recording.
int tickSeconds(std::size_t samples) {
  const double seconds = static_cast<double>(samples) / kSamplesPerSecond;
  for (int step : {1, 2, 5, 10, 20, 30, 60, 120, 300, 600, 1200})
    if (seconds / step <= 10) return step;
  return 1800;
}

int xOf(std::size_t index, std::size_t count) {
  if (count <= 1) return kLeft;
  return kLeft +
         static_cast<int>(static_cast<double>(index) * kPlotWidth / static_cast<double>(count - 1));
}

void hLine(DiagramPicture& p, int y, std::uint32_t colour) {
  p.lines.push_back({colour, 1, {{kLeft, y}, {kLeft + kPlotWidth, y}}});
}

void drawStrip(DiagramPicture& p, const Curve& curve, int top, int language) {
  const std::vector<std::int32_t>& samples = *curve.samples;
  long long low = 0;
  long long high = 0;
  for (std::int32_t v : samples) {
    low = std::min<long long>(low, v);
    high = std::max<long long>(high, v);
  }
  if (high == low) high = low + curve.divisor;
  const int bottom = top + kStripHeight;
  const auto yOf = [&](long long value) {
    return bottom - static_cast<int>(static_cast<double>(value - low) * kStripHeight /
                                     static_cast<double>(high - low));
  };
  for (int quarter = 1; quarter < 4; ++quarter) hLine(p, top + kStripHeight * quarter / 4, kGrid);
  if (low < 0 && high > 0) hLine(p, yOf(0), kFrame);
  p.lines.push_back({kFrame,
                     1,
                     {{kLeft, top},
                      {kLeft + kPlotWidth, top},
                      {kLeft + kPlotWidth, bottom},
                      {kLeft, bottom},
                      {kLeft, top}}});
  // The scale: top, zero where it lies inside, bottom.
  p.texts.push_back({kLeft - 4, top + 9, valueText(high, curve.divisor), 2});
  p.texts.push_back({kLeft - 4, bottom, valueText(low, curve.divisor), 2});
  if (low < 0 && high > 0 && yOf(0) > top + 14 && yOf(0) < bottom - 14)
    p.texts.push_back({kLeft - 4, yOf(0) + 4, "0", 2});
  // The curve's name above its strip, clear of the curve.
  p.texts.push_back({kLeft, top - 4, language == 1 ? curve.english : curve.german, 0});

  // At most two points a pixel column: its lowest and highest sample, in their order.
  PictureLine line{curve.colour, 2, {}};
  const std::size_t count = samples.size();
  const auto columns = static_cast<std::size_t>(kPlotWidth);
  if (count <= 2 * columns) {
    for (std::size_t i = 0; i < count; ++i) line.points.push_back({xOf(i, count), yOf(samples[i])});
  } else {
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t first = c * count / columns;
      const std::size_t last = (c + 1) * count / columns;
      const auto [lo, hi] =
          std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(first),
                              samples.begin() + static_cast<std::ptrdiff_t>(last));
      const int x = kLeft + static_cast<int>(c);
      if (lo < hi) {
        line.points.push_back({x, yOf(*lo)});
        line.points.push_back({x, yOf(*hi)});
      } else {
        line.points.push_back({x, yOf(*hi)});
        line.points.push_back({x, yOf(*lo)});
      }
    }
  }
  if (line.points.size() == 1) line.points.push_back(line.points.front());
  p.lines.push_back(std::move(line));
}

}  // namespace

DiagramPicture reportDiagram(const ServiceReport& report) {
  const ReportRecording& r = report.recording;
  DiagramPicture p;
  if (r.position.empty()) return p;
  const int lang = report.languageIndex;
  const std::array<Curve, 4> curves = {{
      {&r.position, 1, 0x000080, "Position", "Position"},
      {&r.speed, 1, 0xD00000, "Drehzahl (UpM)", "Speed (rpm)"},
      {&r.current, 1, 0x008000, "Strom (mA)", "Current (mA)"},
      {&r.voltage, 10, 0xB000B0, "Spannung (V)", "Voltage (V)"},
  }};
  p.width = kWidth;
  p.height = kTop + 4 * kStripHeight + 3 * kStripGap + kAxisHeight;
  for (std::size_t i = 0; i < curves.size(); ++i)
    drawStrip(p, curves[i], kTop + static_cast<int>(i) * (kStripHeight + kStripGap), lang);

  // The time axis under the last strip.
  const int axis = kTop + 4 * kStripHeight + 3 * kStripGap;
  const std::size_t count = r.position.size();
  const int step = tickSeconds(count);
  for (std::size_t second = 0; second * kSamplesPerSecond < count; second += step) {
    const int x = xOf(second * kSamplesPerSecond, count);
    p.lines.push_back({kFrame, 1, {{x, axis}, {x, axis + 4}}});
    p.texts.push_back({x, axis + 15, std::to_string(second), 1});
  }
  p.texts.push_back({kLeft + kPlotWidth, axis + 30, lang == 1 ? "Time (s)" : "Zeit (s)", 2});
  return p;
}

std::string pictureSvg(const DiagramPicture& picture) {
  char text[160];
  std::snprintf(text, sizeof text,
                "<svg viewBox=\"0 0 %d %d\" width=\"%d\" "
                "height=\"%d\" role=\"img\">\n",
                picture.width, picture.height, picture.width, picture.height);
  std::string svg = text;
  for (const PictureLine& line : picture.lines) {
    std::snprintf(text, sizeof text,
                  "<polyline fill=\"none\" stroke=\"#%06X\" stroke-width=\"%d\" points=\"",
                  static_cast<unsigned>(line.colour & 0xFFFFFF), line.width);
    svg += text;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      std::snprintf(text, sizeof text, "%s%d,%d", i == 0 ? "" : " ", line.points[i].first,
                    line.points[i].second);
      svg += text;
    }
    svg += "\"/>\n";
  }
  static constexpr const char* kAnchors[] = {"start", "middle", "end"};
  for (const PictureText& label : picture.texts) {
    std::snprintf(text, sizeof text, "<text x=\"%d\" y=\"%d\" text-anchor=\"%s\">", label.x,
                  label.y, kAnchors[std::clamp(label.anchor, 0, 2)]);
    svg += text;
    svg += escapeHtml(toUtf8(label.text));
    svg += "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace kinexa
