// The core's painting of a picture into pixels and its PNG file, and the drive pictures of the
// window: read back as a front end would never be needed for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/app_fixture.h"
#include "link/link_fixture.h"
#include "profile/drive_profile.h"
#include "ui/drive_picture.h"
#include "ui/picture_png.h"
#include "ui/png_decode.h"

namespace kinexa::test {
namespace {

using C = ControlId;

constexpr std::uint32_t kWhite = 0xFFFFFF;

// The picture painted, encoded and decoded again: what a PNG viewer shows.
DecodedPng roundTrip(const Picture& p) {
  const RgbImage image = paintPicture(p);
  const DecodedPng decoded = decodePng(encodePng(image));
  EXPECT_EQ(decoded.rgb, image.pixels);
  return decoded;
}

// Pixels of `box` (x, y, x2, y2; right and bottom excluded) that are not white.
int inked(const DecodedPng& png, int x, int y, int x2, int y2) {
  int count = 0;
  for (int row = y; row < y2; ++row)
    for (int col = x; col < x2; ++col) count += png.at(col, row) != kWhite ? 1 : 0;
  return count;
}

TEST(PicturePng, PaintsFillsLinesOutlinesAndGradientsOnWhite) {
  Picture p;
  clearPicture(p, 60, 40);
  fillRect(p, 2, 2, 6, 5, 0x123456);
  fillGradient(p, 10, 0, 14, 11, 0x000000, 0xFF0000);
  setPen(p, 0x00FF00, 3);
  moveTo(p, 20, 20);
  lineTo(p, 40, 20);
  lineTo(p, 40, 2000000000);  // leaves the picture: clipped, not walked
  setPen(p, 0x0000FF, 1);
  outlineRect(p, 44, 2, 58, 16, 5);
  const DecodedPng png = roundTrip(p);
  ASSERT_EQ(png.width, 60);
  ASSERT_EQ(png.height, 40);

  const struct {
    int x, y;
    std::uint32_t colour;
  } kPixels[] = {
      {0, 0, kWhite},     {2, 2, 0x123456},   {5, 4, 0x123456},   {6, 4, kWhite},
      {5, 5, kWhite},     {10, 0, 0x000000},  {13, 10, 0xFF0000}, {14, 10, kWhite},
      {20, 19, 0x00FF00}, {30, 21, 0x00FF00}, {30, 22, kWhite},   {40, 39, 0x00FF00},
      {50, 2, 0x0000FF},  {58, 9, 0x0000FF},  {44, 2, kWhite},  // the corner is rounded
      {51, 9, kWhite},                                          // an outline is not filled
  };
  for (const auto& c : kPixels) EXPECT_EQ(png.at(c.x, c.y), c.colour) << c.x << "," << c.y;
  // The gradient runs from its top colour to its bottom one.
  const std::uint32_t middle = png.at(11, 5);
  EXPECT_GT(middle >> 16, 0x60u);
  EXPECT_LT(middle >> 16, 0xA0u);
}

// In the system's font and in the built-in one (for a system without it) alike.
TEST(PicturePng, TextsStandOnTheirBaselineAtTheirAnchor) {
  const struct {
    TextAnchor anchor;
    int left, right;  // where the text's ink must lie, for x = 100
  } kCases[] = {
      {TextAnchor::Start, 99, 170},
      {TextAnchor::Middle, 64, 136},
      {TextAnchor::End, 30, 102},
  };
  for (PictureFont font : {PictureFont::System, PictureFont::BuiltIn})
    for (const auto& c : kCases) {
      SCOPED_TRACE(testing::Message() << "font " << int(font) << " anchor " << int(c.anchor));
      Picture p;
      clearPicture(p, 200, 40);
      drawText(p, 100, 25, "+1500 s", 0xC00000, 14, true, c.anchor);
      const RgbImage image = paintPicture(p, font);
      const DecodedPng png = decodePng(encodePng(image));
      const int all = inked(png, 0, 0, 200, 40);
      EXPECT_GT(all, 40);
      // Every inked pixel lies over the baseline (no descender in the text), on its side of
      // x and within the width layouts reckon with.
      EXPECT_EQ(inked(png, c.left, 25 - 14, c.right, 26), all);
      int x = 0;
      while (x < 199 && inked(png, x, 0, x + 1, 40) == 0) ++x;
      int x2 = 199;
      while (x2 > 0 && inked(png, x2, 0, x2 + 1, 40) == 0) --x2;
      EXPECT_GT(x2 - x, 40);
      EXPECT_LE(x2 - x + 1, textWidth("+1500 s", 14, true));
      // Some of it is the text's colour itself, not only the edges' blend with white.
      int solid = 0;
      for (int y = 0; y < 40; ++y)
        for (int col = 0; col < 200; ++col) solid += png.at(col, y) == 0xC00000 ? 1 : 0;
      EXPECT_GT(solid, 5);
    }
}

TEST(PicturePng, WritesTheFileOrSaysWhyNot) {
  const std::string folder = freshFolder("picture-png");
  Picture p;
  clearPicture(p, 8, 4);
  fillRect(p, 0, 0, 4, 4, 0xFF0000);
  const Status written = writePicturePng(p, folder + "/p.png");
  ASSERT_TRUE(written.ok()) << written.text;
  const DecodedPng png = decodePng(readBytes(folder + "/p.png"));
  EXPECT_EQ(png.width, 8);
  EXPECT_EQ(png.at(3, 3), 0xFF0000u);
  EXPECT_EQ(png.at(4, 3), kWhite);

  const Status missing = writePicturePng(p, folder + "/missing/p.png");
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.text.empty());
  Picture empty;
  EXPECT_FALSE(writePicturePng(empty, folder + "/empty.png").ok());
  EXPECT_FALSE(std::filesystem::exists(folder + "/empty.png"));
}

// Each model's picture names its model and shows nothing else that reads as text: no value
// on its display. The start panel's pictures name the tool.
TEST(DrivePicture, EachModelsPictureHoldsItsNameAndNoValue) {
  LinkFixture f(1);
  std::vector<std::pair<C, std::string>> pictures;
  for (const DriveProfile& profile : identifiableModels())
    pictures.emplace_back(profile.picture, profile.name);
  pictures.emplace_back(C::Image10, "Kinexa");
  pictures.emplace_back(C::Image11, "Kinexa");
  ASSERT_EQ(pictures.size(), 10u);
  for (const auto& [id, name] : pictures) {
    const Picture& p = f.window.picture(id);
    EXPECT_EQ(p.width, kDrivePictureSize) << name;
    EXPECT_EQ(p.texts, std::vector<std::string>{name});
    EXPECT_TRUE(std::any_of(p.ops.begin(), p.ops.end(), [](const PictureOp& op) {
      return op.kind == PictureOpKind::Gradient;
    })) << name;
    // The name stands under the drive, inside the picture.
    const DecodedPng png = roundTrip(p);
    EXPECT_GT(inked(png, 0, 66, kDrivePictureSize, kDrivePictureSize), 20) << name;
  }
  EXPECT_EQ(f.window.picture(C::Image3).texts, std::vector<std::string>{"QM11"});
  EXPECT_EQ(f.window.picture(C::Image12).texts, std::vector<std::string>{"QM18"});
}

}  // namespace
}  // namespace kinexa::test
