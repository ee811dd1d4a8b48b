// The report's diagram as a picture: its numbers in the report's language, its labels clear
// of each other, and its SVG form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "report/report_diagram.h"

namespace kinexa::test {
namespace {

ServiceReport reportOf(int language, std::size_t samples) {
  ServiceReport report;
  report.languageIndex = language;
  ReportRecording& r = report.recording;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto n = static_cast<std::int32_t>(i);
    r.position.push_back(n * 3 - 40);
    r.speed.push_back(n % 101 - 83);  // zero close under the top
    r.current.push_back(600 + n % 11);
    r.voltage.push_back(229 + n % 13);  // 22.9 V to 24.1 V
  }
  return report;
}

struct TextBox {
  std::string text;
  int left, top, right, bottom;
};

// Each text's box as laid out: its width as textWidth reckons, from its anchor; from a font
// size over its baseline to a quarter of it under.
std::vector<TextBox> textBoxes(const Picture& p) {
  std::vector<TextBox> boxes;
  for (const PictureOp& op : p.ops) {
    if (op.kind != PictureOpKind::Text) continue;
    const std::string& text = p.texts[op.text];
    const int width = textWidth(text, op.size, op.bold);
    const int left = op.anchor == TextAnchor::Start    ? op.x
                     : op.anchor == TextAnchor::Middle ? op.x - width / 2
                                                       : op.x - width;
    boxes.push_back({text, left, op.y - op.size, left + width, op.y + op.size / 4});
  }
  return boxes;
}

TEST(ReportDiagram, LabelsNeverOverlapAndStayInThePicture) {
  for (std::size_t samples : {1u, 2u, 15u, 99u, 600u, 1234u, 4000u, 8999u}) {
    const Picture p = reportDiagram(reportOf(0, samples));
    const std::vector<TextBox> boxes = textBoxes(p);
    ASSERT_GT(boxes.size(), 8u) << samples;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const TextBox& a = boxes[i];
      EXPECT_GE(a.left, 0) << samples << " " << a.text;
      EXPECT_LE(a.right, p.width) << samples << " " << a.text;
      EXPECT_LE(a.bottom, p.height) << samples << " " << a.text;
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const TextBox& b = boxes[j];
        const bool apart =
            a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
        EXPECT_TRUE(apart) << samples << ": \"" << a.text << "\" and \"" << b.text << "\"";
      }
    }
  }
}

// The time axis is labelled in steps of 1, 2 or 5 x 10^n seconds, as densely as the labels
// allow: a long recording gets wider steps, never crowded ones.
TEST(ReportDiagram, TimeStepsFollowTheLabelsWidth) {
  const struct {
    std::size_t samples;
    std::vector<std::string> firstLabels;
  } kCases[] = {
      {99, {"0", "1", "2", "3"}},
      {1200, {"0", "10", "20", "30"}},
      {8999, {"0", "50", "100", "150"}},
  };
  for (const auto& c : kCases) {
    const Picture p = reportDiagram(reportOf(1, c.samples));
    // The time labels are the middle-anchored texts.
    std::vector<std::string> labels;
    for (const PictureOp& op : p.ops)
      if (op.kind == PictureOpKind::Text && op.anchor == TextAnchor::Middle)
        labels.push_back(p.texts[op.text]);
    ASSERT_GE(labels.size(), c.firstLabels.size()) << c.samples;
    labels.resize(c.firstLabels.size());
    EXPECT_EQ(labels, c.firstLabels) << c.samples;
  }
}

// German numbers with a decimal comma, English ones with a point, as the report's texts.
TEST(ReportDiagram, ScaleNumbersFollowTheLanguage) {
  const struct {
    int language;
    std::vector<std::string> present, absent;
  } kCases[] = {
      {0, {"24,1", "0,0", "Spannung (V)", "Zeit (s)"}, {"24.1", "0.0"}},
      {1, {"24.1", "0.0", "Voltage (V)", "Time (s)"}, {"24,1", "0,0"}},
  };
  for (const auto& c : kCases) {
    const Picture p = reportDiagram(reportOf(c.language, 300));
    const auto has = [&](const std::string& text) {
      return std::find(p.texts.begin(), p.texts.end(), text) != p.texts.end();
    };
    for (const std::string& text : c.present) EXPECT_TRUE(has(text)) << c.language << " " << text;
    for (const std::string& text : c.absent) EXPECT_FALSE(has(text)) << c.language << " " << text;
  }
}

TEST(ReportDiagram, SvgPaintsThePicturesLinesRectsAndTexts) {
  Picture p;
  clearPicture(p, 100, 50);
  fillRect(p, 0, 0, 100, 50, 0xFFFFFF);
  setPen(p, 0xD00000, 2);
  moveTo(p, 1, 2);
  lineTo(p, 3, 4);
  lineTo(p, 5, 6);
  setPen(p, 0x808080, 1);
  outlineRect(p, 10, 10, 20, 30, 3);
  drawText(p, 50, 40, "Gr\xFC\xDF<e>", 0x000080, 11, true, TextAnchor::End);
  const std::string svg = pictureSvg(p);
  for (const char* part : {
           "<svg viewBox=\"0 0 100 50\"",
           "<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\" fill=\"#FFFFFF\"/>",
           "<polyline fill=\"none\" stroke=\"#D00000\" stroke-width=\"2\" points=\"1,2 3,4 5,6\"/>",
           "<rect x=\"10\" y=\"10\" width=\"10\" height=\"20\" rx=\"3\" fill=\"none\" "
           "stroke-width=\"1\" stroke=\"#808080\"/>",
           "<text x=\"50\" y=\"40\" text-anchor=\"end\" font-size=\"11\" font-weight=\"bold\" "
           "fill=\"#000080\">Gr\xC3\xBC\xC3\x9F&lt;e&gt;</text>",
       })
    EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
}

}  // namespace
}  // namespace kinexa::test
