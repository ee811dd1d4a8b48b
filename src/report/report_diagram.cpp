/*
 * Turns a report's recording into a picture of four curves stacked over one time axis, and turns a
 * picture into SVG text. drawReportDiagram sizes the picture and calls drawStrip once for each
 * curve; every strip has its own vertical scale, while xOf gives strips and axis a common
 * horizontal one. A picture is an ordered list of operations, so what is added later covers what
 * came before, and a pen setting applies to the lines after it. pictureSvg walks that list in the
 * same order and keeps track of the pen itself.
 */
#include "report/report_diagram.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/bilingual_text.h"
#include "base/cp1252.h"
#include "report/report_html.h"

namespace kinexa {

namespace {

constexpr int kWidth = 720;
constexpr int kLeft = 78;  // room for the scale labels
constexpr int kRight = 12;
constexpr int kTop = 18;  // room for the first curve's name
constexpr int kStripHeight = 92;
constexpr int kStripGap = 22;
constexpr int kAxisHeight = 34;
// 720 - 78 - 12 = 630 pixels, which is also the number of columns drawStrip reduces a long
// recording to.
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kSamplesPerSecond = 10;

constexpr std::uint32_t kFrame = 0x808080;
constexpr std::uint32_t kGrid = 0xD8D8D8;

// Owns nothing: the samples belong to the report and the names are constants of this namespace, so
// a Curve must not outlive the report it was made from.
struct Curve {
  const std::vector<std::int32_t>* samples;
  int divisor;  // 10: the drive's unit is a tenth
  std::uint32_t colour;
  const BilingualText<16>* name;
};

constexpr BilingualText<16> kPositionName = {"Position", "Position"};
constexpr BilingualText<16> kSpeedName = {"Drehzahl (UpM)", "Speed (rpm)"};
constexpr BilingualText<16> kCurrentName = {"Strom (mA)", "Current (mA)"};
constexpr BilingualText<16> kVoltageName = {"Spannung (V)", "Voltage (V)"};
constexpr BilingualText<16> kTimeAxis = {"Zeit (s)", "Time (s)"};

constexpr std::uint32_t kTextColour = 0x000000;
constexpr int kFontSize = 11;
constexpr int kLabelGap = 8;  // at least this much room between two time labels

// A value in the drive's unit as shown: tenths with one decimal, with the language's decimal
// separator (German a comma, English a point), as the report's texts write their numbers.
std::string valueText(long long value, int divisor, int language) {
  char text[32];
  if (divisor == 10) {
    // The sign is written apart from the digits, because -5 / 10 is 0 and would lose it: -5 tenths
    // become "-0,5" in German.
    const long long magnitude = value < 0 ? -value : value;
    std::snprintf(text, sizeof text, "%s%lld%c%lld", value < 0 ? "-" : "", magnitude / 10,
                  language == 1 ? '.' : ',', magnitude % 10);
  } else {
    std::snprintf(text, sizeof text, "%lld", value);
  }
  return text;
}

// The first sample lies on the left edge and the last on the right, with count - 1 steps between
// them. Of 601 samples, number 300 lands at 78 + 300 * 630 / 600 = 393. A single sample would
// divide by zero, so it goes to the left edge.
int xOf(std::size_t index, std::size_t count) {
  if (count <= 1) return kLeft;
  return kLeft +
         static_cast<int>(static_cast<double>(index) * kPlotWidth / static_cast<double>(count - 1));
}

// Seconds between time ticks: the smallest of 1, 2, 5 x 10^n whose labels, centred on their
// ticks, keep kLabelGap pixels apart.
int tickSeconds(std::size_t count) {
  // With 601 samples a second takes 630 * 10 / 600 = 10.5 pixels, so a step of 5 leaves 52.5
  // pixels for a label and its gap.
  const double pixelsPerSecond = count <= 1 ? kPlotWidth
                                            : static_cast<double>(kPlotWidth) * kSamplesPerSecond /
                                                  static_cast<double>(count - 1);
  const long long lastSecond = static_cast<long long>(count) / kSamplesPerSecond;
  for (int scale = 1;; scale *= 10) {
    for (int step : {scale, 2 * scale, 5 * scale}) {
      // The widest label of this step is that of its last tick.
      const std::string widest = std::to_string(lastSecond / step * step);
      if (step * pixelsPerSecond >= textWidth(widest, kFontSize, false) + kLabelGap) return step;
    }
    // Bounds the search, so it ends even where no step gives enough room, and long before the
    // multiplication could overflow.
    if (scale > 100000) return scale;
  }
}

void hLine(Picture& p, int y, std::uint32_t colour) {
  setPen(p, colour, 1);
  moveTo(p, kLeft, y);
  lineTo(p, kLeft + kPlotWidth, y);
}

void label(Picture& p, int x, int baseline, const std::string& text, TextAnchor anchor) {
  drawText(p, x, baseline, text, kTextColour, kFontSize, false, anchor);
}

// Draws from back to front: grid, zero line, frame, labels, then the curve over them.
void drawStrip(Picture& p, const Curve& curve, int top, int language) {
  const std::vector<std::int32_t>& samples = *curve.samples;
  // Both limits start at 0, so zero is always part of the scale: samples from 200 to 300 are drawn
  // on a scale from 0 to 300. The wide type lets high - low hold the full span of 32-bit samples.
  long long low = 0;
  long long high = 0;
  for (std::int32_t v : samples) {
    low = std::min<long long>(low, v);
    high = std::max<long long>(high, v);
  }
  // Reached only if all samples are zero or there are none. One displayed unit of range (10 for a
  // divisor of 10) avoids dividing by zero, and the curve runs along the bottom.
  if (high == low) high = low + curve.divisor;
  const int bottom = top + kStripHeight;
  const double pixelsPerUnit = static_cast<double>(kStripHeight) / static_cast<double>(high - low);
  // Picture y grows downward, so values are measured up from the bottom edge. With low -100 and
  // high 84 a unit takes 92 / 184 = 0.5 pixels, which puts zero 50 pixels above the bottom.
  const auto yOf = [&](long long value) {
    return bottom - static_cast<int>(static_cast<double>(value - low) * pixelsPerUnit);
  };
  for (int quarter = 1; quarter < 4; ++quarter) hLine(p, top + kStripHeight * quarter / 4, kGrid);
  if (low < 0 && high > 0) hLine(p, yOf(0), kFrame);
  setPen(p, kFrame, 1);
  outlineRect(p, kLeft, top, kLeft + kPlotWidth, bottom);
  // The scale: top, zero where it lies inside, bottom.
  label(p, kLeft - 4, top + 9, valueText(high, curve.divisor, language), TextAnchor::End);
  label(p, kLeft - 4, bottom, valueText(low, curve.divisor, language), TextAnchor::End);
  // Zero only where its line of text clears those of the top and the bottom label.
  constexpr int kLine = kFontSize + kFontSize / 4 + 1;  // a label's height, descent included
  // kLine is 11 + 2 + 1 = 14, so the zero label appears only if the zero line is at least 19
  // pixels below the top and 18 above the bottom. The line itself is drawn regardless.
  if (low < 0 && high > 0 && yOf(0) + 4 - kLine >= top + 9 && yOf(0) + 4 + kLine <= bottom)
    label(p, kLeft - 4, yOf(0) + 4, "0", TextAnchor::End);
  // The curve's name above its strip, clear of the curve.
  label(p, kLeft, top - 4, std::string(curve.name->view(language)), TextAnchor::Start);

  // At most two points a pixel column: its lowest and highest sample, in their order.
  setPen(p, curve.colour, 2);
  const std::size_t count = samples.size();
  const auto columns = static_cast<std::size_t>(kPlotWidth);
  bool first = true;
  const auto point = [&](int x, int y) {
    if (first) moveTo(p, x, y);
    lineTo(p, x, y);  // a single sample still shows as a dot
    first = false;
  };
  // Up to 1260 samples each one is drawn. Beyond that every column holds at least two, so
  // minmax_element below never gets an empty range and its results may be dereferenced.
  if (count <= 2 * columns) {
    for (std::size_t i = 0; i < count; ++i) point(xOf(i, count), yOf(samples[i]));
  } else {
    for (std::size_t c = 0; c < columns; ++c) {
      // Multiplying before dividing makes the ranges adjoin without gap or overlap: of 9000
      // samples column 0 takes 0 to 13 and column 1 takes 14 to 27.
      const std::size_t from = c * count / columns;
      const std::size_t to = (c + 1) * count / columns;
      const auto [lo, hi] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                                samples.begin() + static_cast<std::ptrdiff_t>(to));
      const int x = kLeft + static_cast<int>(c);
      // Comparing the iterators tells which extreme came first, so a rise within the column is
      // drawn as a rise and a fall as a fall. Short peaks survive, which taking every nth sample
      // would not ensure.
      point(x, yOf(lo < hi ? *lo : *hi));
      point(x, yOf(lo < hi ? *hi : *lo));
    }
  }
}

}  // namespace

Picture reportDiagram(const ServiceReport& report) {
  Picture p;
  drawReportDiagram(report, p);
  return p;
}

// The position samples decide whether there is a diagram and how long its time axis is, while each
// strip spreads its own samples over the full width. Axis and curves agree only if all four
// vectors have the same length.
void drawReportDiagram(const ServiceReport& report, Picture& p) {
  const ReportRecording& r = report.recording;
  // Clearing first means that an empty recording does not leave an earlier drawing in the caller's
  // picture.
  clearPicture(p, 0, 0);
  if (r.position.empty()) return;
  const int lang = report.languageIndex;
  const std::array<Curve, 4> curves = {{
      {&r.position, 1, 0x000080, &kPositionName},
      {&r.speed, 1, 0xD00000, &kSpeedName},
      {&r.current, 1, 0x008000, &kCurrentName},
      {&r.voltage, 10, 0xB000B0, &kVoltageName},
  }};
  // The height is 18 + 4 * 92 + 3 * 22 + 34 = 486 pixels.
  clearPicture(p, kWidth, kTop + 4 * kStripHeight + 3 * kStripGap + kAxisHeight);
  p.ops.reserve(4 * (2 * kPlotWidth + 24) + 64);
  fillRect(p, 0, 0, p.width, p.height, 0xFFFFFF);
  // Strips follow each other every 114 pixels, with tops at 18, 132, 246 and 360; the last one
  // ends at 452, where the axis begins.
  for (std::size_t i = 0; i < curves.size(); ++i)
    drawStrip(p, curves[i], kTop + static_cast<int>(i) * (kStripHeight + kStripGap), lang);

  // The time axis under the last strip.
  const int axis = kTop + 4 * kStripHeight + 3 * kStripGap;
  const std::size_t count = r.position.size();
  const int step = tickSeconds(count);
  setPen(p, kFrame, 1);
  // Ticks stop at the last second that has a sample: 601 samples reach second 60, exactly at the
  // right edge.
  for (std::size_t second = 0; second * kSamplesPerSecond < count; second += step) {
    const int x = xOf(second * kSamplesPerSecond, count);
    moveTo(p, x, axis);
    lineTo(p, x, axis + 4);
    label(p, x, axis + 15, std::to_string(second), TextAnchor::Middle);
  }
  // Sits 15 pixels below the tick labels, so it cannot run into the last of them.
  label(p, kLeft + kPlotWidth, axis + 30, std::string(kTimeAxis.view(lang)), TextAnchor::End);
}

namespace {

// The mask keeps the number to 24 bits, so the colour always has exactly six digits.
void appendColour(std::string& svg, const char* attribute, std::uint32_t colour) {
  char text[40];
  std::snprintf(text, sizeof text, " %s=\"#%06X\"", attribute,
                static_cast<unsigned>(colour & 0xFFFFFF));
  svg += text;
}

}  // namespace

std::string pictureSvg(const Picture& picture) {
  // Takes only fixed wording and numbers. Picture texts can have any length and go straight into
  // svg, since snprintf would cut them.
  char text[200];
  std::snprintf(text, sizeof text,
                "<svg viewBox=\"0 0 %d %d\" width=\"%d\" "
                "height=\"%d\" role=\"img\">\n",
                picture.width, picture.height, picture.width, picture.height);
  std::string svg = text;
  std::uint32_t pen = 0;
  int penWidth = 1;
  bool inLine = false;  // a polyline is open: the pen's path since its last move
  int penX = 0, penY = 0;
  const auto closeLine = [&] {
    if (inLine) svg += "\"/>\n";
    inLine = false;
  };
  int gradients = 0;
  static constexpr const char* kAnchors[] = {"start", "middle", "end"};
  for (const PictureOp& op : picture.ops) {
    // Any operation but a further line ends the open polyline. After a pen change the next line
    // starts a new element at the pen's last place, with the new colour and width.
    if (op.kind != PictureOpKind::LineTo) closeLine();
    switch (op.kind) {
      case PictureOpKind::Pen:
        pen = op.color;
        penWidth = op.size;
        break;
      case PictureOpKind::MoveTo:
        penX = op.x;
        penY = op.y;
        break;
      case PictureOpKind::LineTo:
        // A move writes nothing by itself; its point becomes the start of the polyline only when a
        // line follows.
        if (!inLine) {
          svg += "<polyline fill=\"none\"";
          appendColour(svg, "stroke", pen);
          std::snprintf(text, sizeof text, " stroke-width=\"%d\" points=\"%d,%d", penWidth, penX,
                        penY);
          svg += text;
          inLine = true;
        }
        std::snprintf(text, sizeof text, " %d,%d", op.x, op.y);
        svg += text;
        penX = op.x;
        penY = op.y;
        break;
      case PictureOpKind::FillRect:
        std::snprintf(text, sizeof text, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"", op.x,
                      op.y, op.x2 - op.x, op.y2 - op.y);
        svg += text;
        appendColour(svg, "fill", op.color);
        svg += "/>\n";
        break;
      // Here size is the corner radius, and colour and width come from the pen, whereas a filled
      // rectangle carries its own colour.
      case PictureOpKind::Rect:
        std::snprintf(text, sizeof text,
                      "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" rx=\"%d\" "
                      "fill=\"none\" stroke-width=\"%d\"",
                      op.x, op.y, op.x2 - op.x, op.y2 - op.y, op.size, penWidth);
        svg += text;
        appendColour(svg, "stroke", pen);
        svg += "/>\n";
        break;
      // Runs from color at the top to color2 at the bottom. The number ties each rectangle to its
      // own gradient within this picture.
      case PictureOpKind::Gradient:
        std::snprintf(text, sizeof text,
                      "<linearGradient id=\"kinexa-gradient-%d\" x1=\"0\" y1=\"0\" x2=\"0\" "
                      "y2=\"1\"><stop offset=\"0\"",
                      gradients);
        svg += text;
        appendColour(svg, "stop-color", op.color);
        svg += "/><stop offset=\"1\"";
        appendColour(svg, "stop-color", op.color2);
        std::snprintf(text, sizeof text,
                      "/></linearGradient>\n<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" "
                      "fill=\"url(#kinexa-gradient-%d)\"/>\n",
                      op.x, op.y, op.x2 - op.x, op.y2 - op.y, gradients);
        svg += text;
        ++gradients;
        break;
      case PictureOpKind::Text:
        // A text index beyond the list skips the operation instead of reading outside it.
        if (op.text >= picture.texts.size()) break;
        std::snprintf(text, sizeof text,
                      "<text x=\"%d\" y=\"%d\" text-anchor=\"%s\" font-size=\"%d\"%s", op.x, op.y,
                      kAnchors[static_cast<int>(op.anchor) % 3], op.size,
                      op.bold ? " font-weight=\"bold\"" : "");
        svg += text;
        appendColour(svg, "fill", op.color);
        svg += ">";
        // Escaping keeps characters such as < and & in a text from being read as markup.
        svg += escapeHtml(toUtf8(picture.texts[op.text]));
        svg += "</text>\n";
        break;
    }
  }
  // A list may end with a line, and its polyline must be closed before the svg element is.
  closeLine();
  svg += "</svg>\n";
  return svg;
}

}  // namespace kinexa
