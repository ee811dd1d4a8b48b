// The diagnostic values as the page shows them: converted from the rows and replies the
// reads keep, scaled and formatted per field; which values each model reads.
#include <gtest/gtest.h>

#include "diag/diag_fixture.h"
#include "diag/diagnostic_values.h"
#include "params/params_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;

const std::string kDeg =
    "\xB0"
    "C ";

TEST(DiagnosticValues, EachRowIsScaledAndFormattedForItsField) {
  const struct {
    int model;
    int row;
    const char* reply;  // the 10 characters of the drive's reply
    C field;
    std::string shown;
  } cases[] = {
      {1, 0, "+0000235\r\n", C::Memo42, "  23.5 " + kDeg},
      {1, 1, "+0000241\r\n", C::Memo43, "  24.1 V "},
      {1, 2, "-0000005\r\n", C::Memo44, "  -0.5 V "},
      {1, 3, "+0000312\r\n", C::Memo45, "  3.12 V "},
      {1, 4, "+0001234\r\n", C::Memo46, "  1234 mA "},
      {4, 5, "+0000013\r\n", C::Memo90, "13 "},
      {8, 6, "+0000002\r\n", C::Memo152, "2 "},
      {8, 7, "+0000456\r\n", C::Memo153, "  45.6 " + kDeg},
      {8, 8, "+0000042\r\n", C::Memo154, "    42 % "},
      // An error reply and a reply without digits convert to 0, shown in the field's format.
      {1, 0, "?ERR      ", C::Memo42, "   0.0 " + kDeg},
      {1, 4, "  abc     ", C::Memo46, "     0 mA "},
      // Only the first eight characters count.
      {1, 4, "+00012349\r", C::Memo46, "  1234 mA "},
  };
  for (const auto& c : cases) {
    LinkFixture f(c.model);
    f.k.link.modelCode = c.model;
    setRow(f.k.diagnostics.diagnosticRows[c.row], c.reply);
    showDiagnosticValues(f.k);
    EXPECT_EQ(f.window.state(c.field).caption, c.shown) << "model " << c.model << " row " << c.row;
  }
}

TEST(DiagnosticValues, RowsShownByModel) {
  // Rows 0 to 4 always; row 5 on models 4, 5, 8; rows 6 to 8 on model 8 only.
  for (int model = 1; model <= 8; ++model) {
    LinkFixture f(model);
    f.k.link.modelCode = model;
    for (auto& row : f.k.diagnostics.diagnosticRows) setRow(row, "+0000007");
    showDiagnosticValues(f.k);
    const bool inputs = model == 4 || model == 5 || model == 8;
    EXPECT_EQ(f.window.state(C::Memo46).caption, "     7 mA ") << model;
    EXPECT_EQ(f.window.state(C::Memo90).caption, inputs ? "7 " : "") << model;
    EXPECT_EQ(f.window.state(C::Memo152).caption, model == 8 ? "7 " : "") << model;
    EXPECT_EQ(f.window.state(C::Memo154).caption, model == 8 ? "     7 % " : "") << model;
  }
  // Model 8 shows row 3 although it never reads it: 0.00 V while it holds nothing.
  LinkFixture f(8);
  f.k.link.modelCode = 8;
  showDiagnosticValues(f.k);
  EXPECT_EQ(f.window.state(C::Memo45).caption, "  0.00 V ");
}

TEST(DiagnosticValues, Model7ShowsEachReplyAsItComes) {
  const struct {
    int read;
    const char* reply;
    C field;
    std::string shown;
  } cases[] = {
      {0, "+0235\r\n", C::Memo42, "23.5 " + kDeg}, {0, "?ERR\r\n ", C::Memo42, " 0.0 " + kDeg},
      {0, "+12.3\r\n", C::Memo42, " 1.2 " + kDeg},  // a decimal point is read as one
      {1, "+0241\r\n", C::Memo44, "24.1 V "},      {2, "+0850\r\n", C::Memo46, "850 mA "},
      {3, "+0000005\r\n", C::Memo90, "5 "},
  };
  for (const auto& c : cases) {
    LinkFixture f(7);
    f.k.link.modelCode = 7;
    setRow(f.k.exchange.replyBuffer, c.reply);
    showModel7DiagnosticValue(f.k, c.read);
    EXPECT_EQ(f.window.state(c.field).caption, c.shown) << c.reply;
  }
}

struct ReadOutCase {
  int model;
  std::vector<std::string> reads;  // the diagnostic reads, in order, before the failure memory
};

TEST(DiagnosticValues, EachModelReadsItsValuesOnTheDiagnosisPage) {
  const ReadOutCase cases[] = {
      {1, {"b00", "b01", "b02", "b03", "b04"}},
      {3, {"b00", "b01", "b02", "b03", "b04"}},
      {4, {"b00", "b01", "b02", "b03", "b04", "b05"}},
      {6, {"b16", "b54", "b53", "b55", "b22"}},
      {7, {"g20", "g19", "g22", "b24"}},
      {8, {"b000", "b001", "b002", "b004", "b005", "b006", "b007", "b008"}},
      {2, {}},
  };
  for (const ReadOutCase& c : cases) {
    DiagFixture f(c.model);
    ASSERT_TRUE(f.onDiagnosisPage()) << c.model;
    f.drive.setDigitalInputs(0x5);
    // The first read-out after the page was chosen may begin where the poll left; the second
    // one is whole.
    f.readFailureMemoryOnce();
    const std::vector<std::string> sent = f.readFailureMemoryOnce();
    std::vector<std::string> diagnostic;
    for (const std::string& text : sent) {
      if (text[0] == 'j') break;
      if (text[0] == 'b' || text[0] == 'g') diagnostic.push_back(text);
    }
    // The poll's own reads of current and voltage come first.
    const std::size_t skip =
        diagnostic.size() > c.reads.size() ? diagnostic.size() - c.reads.size() : 0;
    EXPECT_EQ(
        std::vector<std::string>(diagnostic.begin() + static_cast<long>(skip), diagnostic.end()),
        c.reads)
        << "model " << c.model;
    EXPECT_FALSE(contains(sent, "b003")) << c.model;
    if (c.model == 4 || c.model == 8 || c.model == 7) {
      EXPECT_EQ(f.caption(C::Memo90), "5 ") << c.model;
    }
    if (c.model == 1) {
      EXPECT_EQ(f.caption(C::Memo90), "");  // left as the window began
    }
  }
}

TEST(DiagnosticValues, ThePollWritesCurrentAndVoltageInTheFieldsFormats) {
  DiagFixture f(1);
  ASSERT_TRUE(f.settle());
  f.tickCommands();
  const std::string current = f.caption(C::Memo46);
  const std::string voltage = f.caption(C::Memo44);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%6.0f mA ", static_cast<double>(f.drive.currentMa()));
  EXPECT_EQ(current, expected);
  ASSERT_EQ(voltage.size(), 9u) << voltage;  // "%6.1f V "
  EXPECT_EQ(voltage.substr(6), " V ");
}

TEST(DiagnosticValues, AMovingDriveReadsTheRotationAndDisablesThePageButtons) {
  // Model 2 has no read-out: only the rotation writes its temperature and voltages.
  DiagFixture f(2);
  ASSERT_TRUE(f.onDiagnosisPage());
  f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; });
  ASSERT_TRUE(f.drive.setEParameter(0, 30000));
  f.window.click(C::Button3);
  ASSERT_TRUE(f.tickUntil([&] {
    return f.k.live.driveMoving == 1 && f.k.link.linkPhase == LinkPhase::Poll &&
           f.k.link.pendingRequest == kNoRequest;
  }));
  std::vector<std::string> sent;
  for (int i = 0; i < 3; ++i) {
    f.drive.clearLog();
    f.tickCommands();
    for (const std::string& text : f.drive.commandTexts()) sent.push_back(text);
  }
  // The first rotation step may have run already; three ticks read all three values.
  EXPECT_TRUE(contains(sent, "b00"));
  EXPECT_TRUE(contains(sent, "b01"));
  EXPECT_TRUE(contains(sent, "b03"));
  // The simulated model 2 refuses them: an error reply is shown as 0 in the field's format.
  EXPECT_EQ(f.caption(C::Memo42), "   0.0 " + kDeg);
  EXPECT_EQ(f.caption(C::Memo43), "   0.0 V ");
  EXPECT_EQ(f.caption(C::Memo45), "  0.00 V ");
  for (C button : {C::Button33, C::Button34, C::Button43, C::Button51})
    EXPECT_FALSE(f.window.state(button).enabled);
}

}  // namespace
}  // namespace kinexa::test
