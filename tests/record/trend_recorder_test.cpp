// The trend recorder and its diagram: what Image1's display list and the scale and time
// labels show for given samples, in the normal and the compressed view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/app_fixture.h"
#include "record/record_fixture.h"
#include "record/trend_recorder.h"
#include "ui/png_decode.h"

namespace kinexa::test {
namespace {

using C = ControlId;

struct Sample {
  std::int32_t position, speed, current, voltage;
};

void record(LinkFixture& f, const Sample& s, int count = 1) {
  for (int i = 0; i < count; ++i) {
    recordSample(f.k, s.position, s.speed, s.current, s.voltage);
    drawDiagram(f.k);
  }
}

const std::vector<C> kSpeedLabels = {C::Label72, C::Label74, C::Label75, C::Label73,
                                     C::Label76, C::Label77, C::Label78};
const std::vector<C> kPositionLabels = {C::Label87, C::Label88, C::Label89, C::Label90,
                                        C::Label91, C::Label92, C::Label93};
const std::vector<C> kCurrentLabels = {C::Label95, C::Label96, C::Label97, C::Label98, C::Label99};
const std::vector<C> kTimeLabels = {C::Label80, C::Label81, C::Label82,
                                    C::Label83, C::Label84, C::Label85};
const std::vector<std::string> kSpeedRow0 = {"+30", "+20", "+10", "0", "-10", "-20", "-30"};
const std::vector<std::string> kPositionRow0 = {"+150", "+100", "+50", "0", "-50", "-100", "-150"};
const std::vector<std::string> kCurrentRow0 = {"2000", "1500", "1000", "500", "0"};
const std::vector<std::string> kFirstMinute = {"10 s", "20 s", "30 s", "40 s", "50 s", "60 s"};

TEST(Diagram, WithoutSamplesShowsTheWhiteBackgroundAndTheSilverGridOnly) {
  LinkFixture f(1);
  const auto& ops = f.window.picture(C::Image1).ops;
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, PictureOpKind::Pen);
  EXPECT_EQ(ops[0].color, kWhite);
  EXPECT_EQ(ops[1].kind, PictureOpKind::FillRect);
  EXPECT_EQ(std::vector<int>({ops[1].x, ops[1].y, ops[1].x2, ops[1].y2, int(ops[1].color)}),
            std::vector<int>({0, 0, 600, 600, int(kWhite)}));
  const auto all = strokes(f.window);
  ASSERT_EQ(all.size(), 2u);  // white, silver: no curve
  const Stroke& grid = all[1];
  EXPECT_EQ(grid.color, kSilver);
  ASSERT_EQ(grid.paths.size(), 20u);
  const int rows[] = {0, 33, 66, 100, 133, 166, 200, 233, 266, 300, 333, 366, 400};
  for (int i = 0; i < 13; ++i)
    EXPECT_EQ(grid.paths[i], (std::vector<Point>{{0, rows[i]}, {600, rows[i]}})) << i;
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(grid.paths[13 + i], (std::vector<Point>{{100 * i, 0}, {100 * i, 400}})) << i;
  EXPECT_EQ(captions(f.window, kTimeLabels), kFirstMinute);
  EXPECT_EQ(f.window.state(C::ScrollBar1).maximum, 14);
}

TEST(Diagram, TheFirstSampleRunsPositionAndVoltageFlatToTheRightEdge) {
  LinkFixture f(1);
  record(f, {30, 12, 1000, 240});
  EXPECT_EQ(f.k.recorder.recorderSampleCount, 1);
  // Speed 12 rpm x 6.6666665 = 80 px, then 0; current 1000 mA x 0.2 = 200 px, then 0.
  const auto speed = curve(f.window, kRed);
  ASSERT_EQ(speed.size(), 601u);
  EXPECT_EQ(speed[0], (Point{0, 200}));
  EXPECT_EQ(speed[1], (Point{0, 120}));
  EXPECT_EQ(speed[2], (Point{1, 200}));
  EXPECT_EQ(speed[600], (Point{599, 200}));
  const auto current = curve(f.window, kGreen);
  ASSERT_EQ(current.size(), 601u);
  EXPECT_EQ(current[1], (Point{0, 200}));
  EXPECT_EQ(current[2], (Point{1, 400}));
  // Position 30 x 200/150 = 40 px; voltage 24.0 V x 1.333333 = 319.99 px, truncated to 319.
  for (int x = 0; x < 600; x += 599) {
    EXPECT_EQ(curve(f.window, kNavy)[x + 1], (Point{x, 160}));
    EXPECT_EQ(curve(f.window, kFuchsia)[x + 1], (Point{x, 81}));
  }
  // The curves follow in the order speed, position, current, voltage.
  std::vector<std::uint32_t> pens;
  for (const Stroke& s : strokes(f.window)) pens.push_back(s.color);
  EXPECT_EQ(pens, (std::vector<std::uint32_t>{kWhite, kSilver, kRed, kNavy, kGreen, kFuchsia}));
}

TEST(Diagram, AFullStoreDropsItsOldestSample) {
  LinkFixture f(1);
  for (int i = 1; i <= 8999; ++i) recordSample(f.k, i, 0, 0, 0);
  EXPECT_EQ(f.k.recorder.recorderSampleCount, 8999);
  recordSample(f.k, 9000, 0, 0, 0);
  EXPECT_EQ(f.k.recorder.recorderSampleCount, 8999);
  const std::string csv = recordingCsv(f.k);
  std::istringstream lines(csv);
  std::string header, first, last, line;
  std::getline(lines, header);
  std::getline(lines, first);
  while (std::getline(lines, line)) last = line;
  EXPECT_EQ(first, "0,0.0,2,0,0,0\r");
  EXPECT_EQ(last, "8998,899.8,9000,0,0,0\r");
}

struct CompressedCase {
  const char* name;
  int samples;
  std::vector<std::string> timeLabels;
  int lastRaisedColumn;  // columns up to here show entries that hold a sample
  int step;
};

class CompressedView : public ::testing::TestWithParam<CompressedCase> {};

// Even entries hold 3 rpm (20 px), odd ones 0: a step of 2 shows the even ones only.
TEST_P(CompressedView, ShowsEveryStepthEntryWithStretchedTimeLabels) {
  const CompressedCase& c = GetParam();
  LinkFixture f(1);
  f.window.click(C::CheckBox2);
  EXPECT_EQ(f.k.settings.diagramCompressed, 1);
  for (int i = 0; i < c.samples; ++i) recordSample(f.k, 0, i % 2 == 0 ? 3 : 0, 0, 0);
  drawDiagram(f.k);
  EXPECT_EQ(captions(f.window, kTimeLabels), c.timeLabels);
  const auto speed = curve(f.window, kRed);
  ASSERT_EQ(speed.size(), 601u);
  for (int x = 0; x < 600; ++x) {
    const int entry = x * c.step;
    const int expected = entry < c.samples && entry % 2 == 0 ? 180 : 200;
    ASSERT_EQ(speed[x + 1].y, expected) << "column " << x;
  }
  EXPECT_EQ(speed[c.lastRaisedColumn + 1].y, 180);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CompressedView,
    ::testing::Values(
        CompressedCase{"s650", 650, {"20 s", "40 s", "60 s", "80 s", "100 s", "120 s"}, 324, 2},
        CompressedCase{"s599", 599, kFirstMinute, 598, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Diagram, CompressedWith599SamplesLooksLikeTheNormalViewAtTheStart) {
  LinkFixture normal(1), compressed(1);
  compressed.window.click(C::CheckBox2);
  for (int i = 0; i < 599; ++i) {
    recordSample(normal.k, i % 100, i % 7, 100 * (i % 5), 100);
    recordSample(compressed.k, i % 100, i % 7, 100 * (i % 5), 100);
  }
  drawDiagram(normal.k);
  drawDiagram(compressed.k);
  for (std::uint32_t color : {kRed, kNavy, kGreen})
    EXPECT_EQ(curve(normal.window, color), curve(compressed.window, color));
  EXPECT_EQ(captions(compressed.window, kTimeLabels), kFirstMinute);
}

// A scale that steps up while drawing: the point that left the picture, the next point on
// the new scale, and the labels rewritten from the new row.
struct ScaleCase {
  const char* name;
  Sample sample;
  int samples;
  std::uint32_t color;
  int firstY;   // y of column 0
  int secondY;  // y of column 1
  std::vector<C> labels;
  std::vector<std::string> texts;
  bool drawEach = false;  // a drawing after every sample (else one after the last)
};

class ScaleStep : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleStep, RewritesTheLabelsAndUsesTheNewFactorForTheNextPoints) {
  const ScaleCase& c = GetParam();
  LinkFixture f(1);
  if (c.drawEach) {
    record(f, c.sample, c.samples);
  } else {
    for (int i = 0; i < c.samples; ++i)
      recordSample(f.k, c.sample.position, c.sample.speed, c.sample.current, c.sample.voltage);
    drawDiagram(f.k);
  }
  const auto points = curve(f.window, c.color);
  ASSERT_EQ(points.size(), 601u);
  EXPECT_EQ(points[1].y, c.firstY);
  EXPECT_EQ(points[2].y, c.secondY);
  EXPECT_EQ(captions(f.window, c.labels), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleStep,
    ::testing::Values(
        // 45 rpm x 6.6666665 = 300 px: out; then 45 x 3.3333333 = 150 px. (Two samples.)
        ScaleCase{"speed45",
                  {0, 45, 0, 0},
                  2,
                  kRed,
                  -100,
                  50,
                  kSpeedLabels,
                  {"+60", "+40", "+20", "0", "-20", "-40", "-60"}},
        // 500 rpm climbs a row per point up to row 6 (0.952381 px/rpm = 476 px) and stays.
        ScaleCase{"speed500",
                  {0, 500, 0, 0},
                  8,
                  kRed,
                  -276,
                  -276,
                  kSpeedLabels,
                  {"+210", "+140", "+70", "0", "-70", "-140", "-210"},
                  true},
        // -200 units x 200/150 = -266 px: out; then x 200/300 = -133 px.
        ScaleCase{"positionMinus200",
                  {-200, 0, 0, 0},
                  1,
                  kNavy,
                  466,
                  333,
                  kPositionLabels,
                  {"+300", "+200", "+100", "0", "-100", "-200", "-300"}},
        // 2,500 mA x 0.2 = 500 px: out; the scale halves to 0.1 (250 px).
        ScaleCase{"current2500",
                  {0, 0, 2500, 0},
                  2,
                  kGreen,
                  -100,
                  150,
                  kCurrentLabels,
                  {"4000", "3000", "2000", "1000", "0"}},
        // Below the bottom line: no scale change.
        ScaleCase{
            "currentNegative", {0, 0, -500, 0}, 2, kGreen, 500, 500, kCurrentLabels, kCurrentRow0},
        // Above 16,000 mA the last labels stay and the point leaves the picture: 20,000 mA at
        // 0.025 px/mA is 500 px, drawn at y = -100 under labels that still read 16000.
        ScaleCase{"currentBeyondLastRow",
                  {0, 0, 20000, 0},
                  5,
                  kGreen,
                  -100,
                  -100,
                  kCurrentLabels,
                  {"16000", "12000", "8000", "4000", "0"},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Diagram, TheSpeedScaleNeverStepsBeyondItsLastRow) {
  LinkFixture f(1);
  record(f, {0, 500, 0, 0}, 20);
  EXPECT_EQ(f.k.recorder.speedRange, 6);
  EXPECT_FLOAT_EQ(f.k.recorder.currentScale, 0.2f);
  record(f, {0, 0, 20000, 0}, 3);
  EXPECT_EQ(f.k.recorder.currentRange, 3);
  EXPECT_FLOAT_EQ(f.k.recorder.currentScale, 0.025f);  // not halved past the last labels
  // Values far beyond every scale are drawn far outside the picture, never wrapped around.
  const std::int32_t most = std::numeric_limits<std::int32_t>::max();
  const std::int32_t least = std::numeric_limits<std::int32_t>::min();
  record(f, {least, most, most, most}, 12);
  EXPECT_EQ(f.k.recorder.positionRange, 10);
  const auto last = static_cast<std::size_t>(f.k.recorder.recorderSampleCount);  // its column
  EXPECT_LT(curve(f.window, kRed)[last].y, -200);
  EXPECT_GT(curve(f.window, kNavy)[last].y, 600);
  EXPECT_LT(curve(f.window, kGreen)[last].y, -400);
  EXPECT_LT(curve(f.window, kFuchsia)[last].y, -400);
}

TEST(Diagram, AModelWithoutCurrentAndVoltageShowsSpeedAndPositionOnly) {
  LinkFixture f(2);
  ASSERT_TRUE(f.identify());
  record(f, {10, 10, 500, 240});
  std::vector<std::uint32_t> pens;
  for (const Stroke& s : strokes(f.window)) pens.push_back(s.color);
  EXPECT_EQ(pens, (std::vector<std::uint32_t>{kWhite, kSilver, kRed, kNavy}));
}

TEST(Diagram, ThirtyVoltsReach399PixelsNormalAnd400Compressed) {
  for (const bool compressed : {false, true}) {
    LinkFixture f(1);
    if (compressed) f.window.click(C::CheckBox2);
    record(f, {0, 0, 0, 300});
    EXPECT_EQ(curve(f.window, kFuchsia)[1].y, compressed ? 0 : 1) << compressed;
  }
}

TEST(Diagram, ScrollingShowsTheChosenMinute) {
  LinkFixture f(1);
  for (int i = 0; i < 700; ++i) recordSample(f.k, 0, i >= 650 ? 15 : 0, 0, 0);
  f.window.scroll(C::ScrollBar1, 1);  // entries 600 to 1,199
  EXPECT_EQ(captions(f.window, kTimeLabels),
            (std::vector<std::string>{"70 s", "80 s", "90 s", "100 s", "110 s", "120 s"}));
  const auto speed = curve(f.window, kRed);
  EXPECT_EQ(speed[50].y, 200);   // column 49 = entry 649
  EXPECT_EQ(speed[51].y, 100);   // column 50 = entry 650: 15 rpm = 100 px
  EXPECT_EQ(speed[101].y, 200);  // column 100 = entry 700: nothing recorded yet
}

TEST(Diagram, ClearingWithTheScrollBarAt5StartsOverAtTheFirstMinuteAndRow0) {
  LinkFixture f(1);
  record(f, {-200, 45, 2500, 240}, 3);
  f.window.scroll(C::ScrollBar1, 5);
  EXPECT_EQ(f.window.state(C::Label80).caption, "310 s");
  f.window.click(C::Button44);
  EXPECT_EQ(f.window.state(C::ScrollBar1).position, 0);
  EXPECT_EQ(captions(f.window, kTimeLabels), kFirstMinute);
  EXPECT_EQ(captions(f.window, kSpeedLabels), kSpeedRow0);
  EXPECT_EQ(captions(f.window, kPositionLabels), kPositionRow0);
  EXPECT_EQ(captions(f.window, kCurrentLabels), kCurrentRow0);
  EXPECT_EQ(strokes(f.window).size(), 2u);  // background and grid
  EXPECT_EQ(f.k.recorder.recorderSampleCount, 0);
  EXPECT_FLOAT_EQ(f.k.recorder.currentScale, 0.2f);
  // The next sample is drawn on the first scales again.
  record(f, {0, 12, 0, 0});
  EXPECT_EQ(curve(f.window, kRed)[1].y, 120);
}

TEST(Diagram, TheDriveMovingIsRecordedByThePoll) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  EXPECT_EQ(f.k.recorder.recorderSampleCount, 0);  // at rest nothing is recorded
  f.window.typeText(C::Memo52, "+0030000");        // 10 s at 3,000 units a second
  f.window.click(C::Button2);
  f.tickUntil([&] { return f.k.link.pendingRequest == kNoRequest; });
  f.window.click(C::Button3);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.recorder.recorderSampleCount > 5; }, 100));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.live.driveMoving == 0; }, 2000));
  const int recorded = f.k.recorder.recorderSampleCount;
  // Up to 30,000 units the position scale has stepped past its first row.
  EXPECT_NE(f.window.state(C::Label87).caption, "+150");
  EXPECT_LT(curve(f.window, kNavy)[static_cast<std::size_t>(recorded)].y, 200);
  f.tickUntil([] { return false; }, 20);
  EXPECT_EQ(f.k.recorder.recorderSampleCount, recorded);  // at rest again
}

TEST(Diagram, ViewChoiceIsKeptInTheSettingsFile) {
  const std::string folder = freshFolder("diagram-view");
  {
    AppFixture app(folder);
    app.start();
    app.window.click(C::CheckBox2);
    ASSERT_TRUE(closeMainWindow(app.k).ok());
  }
  EXPECT_EQ(intAt(readBytes(folder + "/vtkx.ini"), 100), 1);
  AppFixture again(folder);
  again.start();
  EXPECT_TRUE(again.window.state(C::CheckBox2).checked);
  EXPECT_EQ(again.k.settings.diagramCompressed, 1);
}

// Answers the save dialog with a path, and the picture with a reason it cannot be made.
class ScriptedDialogs final : public Dialogs {
 public:
  bool printerSetup() override { return false; }
  void printWindow() override {}
  std::string saveFileName(const FileDialogSpec& spec) override {
    asked = spec;
    return answer;
  }
  std::string openFileName(const FileDialogSpec&) override { return {}; }
  bool confirmWarning(const std::string&) override { return false; }
  std::string answer;
  FileDialogSpec asked;
};

TEST(DiagramExport, WritesTheRecordingAsCsv) {
  const std::string folder = freshFolder("diagram-export");
  LinkFixture f(1);
  ScriptedDialogs dialogs;
  f.k.dialogs = &dialogs;
  record(f, {100, 30, 850, 241});
  record(f, {112, 30, 850, 240});
  record(f, {-5, -12, -40, 239});
  dialogs.answer = folder + "/trend.csv";
  f.window.click(C::Button87);
  EXPECT_EQ(dialogs.asked.filters, (std::vector<std::string>{"CSV (*.csv)", "PNG image (*.png)"}));
  const auto bytes = readBytes(folder + "/trend.csv");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "sample,time_s,position,speed_rpm,current_mA,voltage_0.1V\r\n"
            "0,0.0,100,30,850,241\r\n"
            "1,0.1,112,30,850,240\r\n"
            "2,0.2,-5,-12,-40,239\r\n");
  EXPECT_NE(f.window.panelText(C::StatusBar1, 1).find("trend.csv"), std::string::npos);

  // A folder that is not there, for the table and for the picture: said, not written.
  for (const char* name : {"/missing/trend.csv", "/missing/trend.PNG"}) {
    dialogs.answer = folder + name;
    f.window.click(C::Button87);
    EXPECT_NE(f.window.panelText(C::StatusBar1, 1).find("NICHT gespeichert"), std::string::npos)
        << name;
  }
}

// The picture of the diagram as the page shows it: the curves in their colours over the grid,
// the scales left of it and the time labels under it, where the window has them.
TEST(DiagramExport, WritesTheDiagramWithItsLabelsAsPng) {
  const std::string folder = freshFolder("diagram-png");
  LinkFixture f(1);
  ScriptedDialogs dialogs;
  f.k.dialogs = &dialogs;
  f.k.settings.languageIndex = 1;
  // 45 rpm steps the speed scale up to +-60 rpm; 60 steps of 1.5 s fill the first minute.
  record(f, {60, 45, 900, 150}, 600);
  dialogs.answer = folder + "/trend.png";
  f.window.click(C::Button87);
  EXPECT_NE(f.window.panelText(C::StatusBar1, 1).find("Diagram saved"), std::string::npos);
  const DecodedPng png = decodePng(readBytes(folder + "/trend.png"));
  const Geometry area = f.window.state(C::Image1).geometry;
  ASSERT_EQ(png.width, area.left + area.width + 1);
  ASSERT_GE(png.height, area.top + area.height);

  const auto inked = [&](const Geometry& box, auto colourTest) {
    int count = 0;
    for (int y = box.top; y < box.top + box.height; ++y)
      for (int x = box.left; x < box.left + box.width; ++x) count += colourTest(png.at(x, y));
    return count;
  };
  const auto notWhite = [](std::uint32_t c) { return c != kWhite ? 1 : 0; };
  // White where nothing is drawn, silver on the grid.
  EXPECT_EQ(png.at(0, png.height - 1), kWhite);
  EXPECT_EQ(png.at(area.left + 50, area.top + 20), kWhite);
  EXPECT_EQ(png.at(area.left + 50, area.top + 33), kSilver);
  // The curves where the samples put them: speed 45 rpm at 3.33 px/rpm 150 px over the centre,
  // position 60 at 1.33 px 80 px over it, current 900 mA at 0.2 px 180 px over the bottom
  // line, 15.0 V 199 px over it.
  EXPECT_EQ(png.at(area.left + 250, area.top + 200 - 150), kRed);
  EXPECT_EQ(png.at(area.left + 250, area.top + 200 - 80), kNavy);
  EXPECT_EQ(png.at(area.left + 250, area.top + 400 - 180), kGreen);
  EXPECT_EQ(png.at(area.left + 250, area.top + 400 - 199), kFuchsia);
  // Every label's box holds text in its colour: the scale now at +-60 rpm, the first minute.
  EXPECT_EQ(f.window.state(C::Label72).caption, "+60");
  const auto reddish = [](std::uint32_t c) {
    return (c >> 16) > 0xC0 && ((c >> 8) & 0xFF) < 0x80 ? 1 : 0;
  };
  for (C label : kSpeedLabels) EXPECT_GT(inked(f.window.state(label).geometry, reddish), 3);
  for (C label : kTimeLabels) EXPECT_GT(inked(f.window.state(label).geometry, notWhite), 8);
  for (C label : {C::Label79, C::Label86, C::Label94, C::Label134, C::Label99, C::Label138})
    EXPECT_GT(inked(f.window.state(label).geometry, notWhite), 3);
  // Under the picture left of the first time label nothing is drawn.
  const Geometry firstTime = f.window.state(C::Label80).geometry;
  EXPECT_EQ(inked({area.left, firstTime.top, 50, firstTime.height}, notWhite), 0);
}

// The picture takes its labels from the recorder's scales and the view, not from the captions.
TEST(DiagramExport, TakesItsLabelsFromTheScalesAndTheView) {
  LinkFixture f(1);
  record(f, {-200, 12, 2500, 240}, 650);
  f.window.setChecked(C::CheckBox2, true);  // compressed: 20 s steps
  f.window.setCaption(C::Label72, "stale");
  Picture picture;
  drawDiagramExport(f.k, picture);
  const auto has = [&](const std::string& text) {
    return std::count(picture.texts.begin(), picture.texts.end(), text);
  };
  for (const char* text : {"+300", "-300", "4000", "3000", "20 s", "120 s", "+30", "V [UpM]"})
    EXPECT_GE(has(text), 1) << text;
  EXPECT_EQ(has("stale"), 0);
  EXPECT_EQ(has("+30"), 2);  // speed scale row 0 and the fixed voltage scale
}

// The rows of the three automatic scales, as the page shows them.
const std::vector<std::vector<std::string>> kSpeedRows = {
    {"+30", "+20", "+10", "0", "-10", "-20", "-30"},
    {"+60", "+40", "+20", "0", "-20", "-40", "-60"},
    {"+90", "+60", "+30", "0", "-30", "-60", "-90"},
    {"+120", "+80", "+40", "0", "-40", "-80", "-120"},
    {"+150", "+100", "+50", "0", "-50", "-100", "-150"},
    {"+180", "+120", "+60", "0", "-60", "-120", "-180"},
    {"+210", "+140", "+70", "0", "-70", "-140", "-210"}};
const std::vector<std::vector<std::string>> kPositionRows = {
    {"+150", "+100", "+50", "0", "-50", "-100", "-150"},
    {"+300", "+200", "+100", "0", "-100", "-200", "-300"},
    {"+600", "+400", "+200", "0", "-200", "-400", "-600"},
    {"+900", "+600", "+300", "0", "-300", "-600", "-900"},
    {"+1500", "+1000", "+500", "0", "-500", "-1000", "-1500"},
    {"+3000", "+2000", "+1000", "0", "-1000", "-2000", "-3000"},
    {"+6000", "+4000", "+2000", "0", "-2000", "-4000", "-6000"},
    {"+12000", "+8000", "+4000", "0", "-4000", "-8000", "-12000"},
    {"+24000", "+16000", "+8000", "0", "-8000", "-16000", "-24000"},
    {"+48000", "+32000", "+16000", "0", "-16000", "-32000", "-48000"},
    {"+96000", "+64000", "+32000", "0", "-32000", "-64000", "-96000"}};
const std::vector<std::vector<std::string>> kCurrentRows = {
    {"2000", "1500", "1000", "500", "0"},
    {"4000", "3000", "2000", "1000", "0"},
    {"8000", "6000", "4000", "2000", "0"},
    {"16000", "12000", "8000", "4000", "0"}};

// Where a text stands on the page: a box from its control's design place, as wide as the
// picture's width estimate of the text. A right-aligned label keeps its width and its right
// edge; any other grows to the right.
struct Box {
  std::string name;
  int left, top, right, bottom;
};
bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
constexpr int kWindowFontPixels = 11;

// Every control of the diagram's page; labels measured by their texts, and each right-aligned
// label checked to hold its text whole (a narrower box cuts its first characters off).
std::vector<Box> pageBoxes(const WindowModel& w, std::vector<std::string>& cut) {
  std::vector<Box> boxes;
  for (std::size_t i = 0; i < w.controlCount(); ++i) {
    const auto id = static_cast<C>(i);
    const ControlSpec& spec = w.spec(id);
    if (spec.parent != C::TabSheet3 || !w.state(id).visible) continue;
    const Geometry& g = w.state(id).geometry;
    Box box = {spec.name, g.left, g.top, g.left + g.width, g.top + g.height};
    if (spec.kind == ControlKind::Label) {
      const int size = spec.look.fontSize > 0 ? spec.look.fontSize : kWindowFontPixels;
      const int width = textWidth(w.state(id).caption, size, spec.look.bold);
      if (spec.look.alignRight && width > g.width) cut.push_back(spec.name);
      if (!spec.look.alignRight) box.right = g.left + std::max(g.width, width);
    }
    boxes.push_back(box);
  }
  return boxes;
}

void expectNothingOverAnother(const WindowModel& w, const std::string& when) {
  std::vector<std::string> cut;
  const std::vector<Box> boxes = pageBoxes(w, cut);
  EXPECT_EQ(cut, std::vector<std::string>{}) << when;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlap(boxes[i], boxes[j]))
          << boxes[i].name << " over " << boxes[j].name << " " << when;
}

// The export draws the same labels: no text of its picture over another.
void expectNoExportTextOverAnother(const Kinexa& k, const std::string& when) {
  Picture picture;
  drawDiagramExport(k, picture);
  std::vector<Box> boxes;
  for (const PictureOp& op : picture.ops) {
    if (op.kind != PictureOpKind::Text) continue;
    const std::string& text = picture.texts[op.text];
    const int width = textWidth(text, op.size, op.bold);
    const int left = op.anchor == TextAnchor::End      ? op.x - width
                     : op.anchor == TextAnchor::Middle ? op.x - width / 2
                                                       : op.x;
    boxes.push_back({text, left, op.y - op.size, left + width, op.y + op.size / 4});
  }
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(overlap(boxes[i], boxes[j]))
          << "\"" << boxes[i].name << "\" over \"" << boxes[j].name << "\" " << when;
}

int fullScale(const std::vector<std::string>& row) {
  return std::stoi(row.front());
}

// Each row of each scale, reached by samples at nine tenths of its full scale (beyond the row
// before): its texts with their signs, each whole in its label, and no label of the page or
// text of the exported picture over another, in both languages.
TEST(DiagramScales, EveryRowShowsItsTextsWholeAndNoLabelOverAnother) {
  for (std::size_t row = 0; row < kPositionRows.size(); ++row) {
    const std::size_t speedRow = std::min(row, kSpeedRows.size() - 1);
    const std::size_t currentRow = std::min(row, kCurrentRows.size() - 1);
    LinkFixture f(1);
    record(f,
           {fullScale(kPositionRows[row]) * 9 / 10, fullScale(kSpeedRows[speedRow]) * 9 / 10,
            fullScale(kCurrentRows[currentRow]) * 9 / 10, 240},
           12);
    const std::string when = "at row " + std::to_string(row);
    EXPECT_EQ(captions(f.window, kPositionLabels), kPositionRows[row]) << when;
    EXPECT_EQ(captions(f.window, kSpeedLabels), kSpeedRows[speedRow]) << when;
    EXPECT_EQ(captions(f.window, kCurrentLabels), kCurrentRows[currentRow]) << when;
    for (int language : {0, 1}) {
      f.window.choose(C::ComboBox1, language);
      ASSERT_EQ(f.window.state(C::Label79).caption, language == 0 ? "V [UpM]" : "V [rpm]");
      expectNothingOverAnother(f.window, when + " in language " + std::to_string(language));
      expectNoExportTextOverAnother(f.k, when + " in language " + std::to_string(language));
    }
  }
}

// The widest times of both views: the last minute of the store, and a full compressed store.
TEST(DiagramScales, TheLastTimeLabelsStandWholeUnderTheirLines) {
  LinkFixture f(1);
  record(f, {100, 10, 100, 100}, 1);
  for (int i = 0; i < kRecorderMaxSamples; ++i) recordSample(f.k, 100, 10, 100, 100);
  f.window.scroll(C::ScrollBar1, 14);
  EXPECT_EQ(captions(f.window, kTimeLabels),
            (std::vector<std::string>{"850 s", "860 s", "870 s", "880 s", "890 s", "900 s"}));
  expectNothingOverAnother(f.window, "at the last minute");
  f.window.setChecked(C::CheckBox2, true);
  EXPECT_EQ(captions(f.window, kTimeLabels),
            (std::vector<std::string>{"150 s", "300 s", "450 s", "600 s", "750 s", "900 s"}));
  expectNothingOverAnother(f.window, "compressed");
  expectNoExportTextOverAnother(f.k, "compressed");
}

}  // namespace
}  // namespace kinexa::test
