// What a reply must hold before it is used: the characters the tool takes are of their kind,
// whatever the drive puts in the others; an error reply or bytes that put anything else
// there never.
#include "protocol/reply_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace kinexa {
namespace {

using namespace std::string_literals;

TEST(ReplyFits, LooksOnlyAtTheCharactersTheToolTakes) {
  const struct {
    const char* command;
    std::string reply;
    bool fits;
  } cases[] = {
      // Parameters: a sign and seven digits, five digits; the two bytes after them are the
      // drive's own, whatever they are.
      {"e3", "+0001234\r\n"s, true},
      {"e03", "-0001234\0\0"s, true},
      {"e3", "+0001234\n\r"s, true},
      {"e3", "+0001234  "s, true},
      {"e3", " 0001234\r\n"s, false},
      {"e3", "#+000123\r\n"s, false},
      {"e3", "+000123 \r\n"s, false},
      {"e3", "DDDDDDDDDD"s, false},
      {"e3", "+0001234\r"s, false},  // one byte short
      {"g03", "00400\r\n"s, true},
      {"g03", "00400xy"s, true},
      {"g03", "+0400\r\n"s, false},
      {"g03", " 0400\r\n"s, false},
      {"g03", "0040x\r\n"s, false},
      // Live and diagnostic values: a decimal value, with blanks or a sign where the drive
      // puts them.
      {"z", "-0000250\r\n"s, true},
      {"z", "    -250\0\0"s, true},
      {"z", "00000250  "s, true},
      {"z", "       +\r\n"s, false},
      {"z", "#-000025\r"s, false},
      {"z", "-00 0250\r\n"s, false},
      {"b04", "+0000120\r\n"s, true},
      {"b04", "+12ab567\r\n"s, false},
      {"v", "+0120\r\n"s, true},
      {"v", "+0120\n\r"s, true},
      {"v", "-012\0\0"s, true},
      {"v", " +12\r\n"s, true},
      {"v", "+01 2\r\n"s, false},
      {"v", "MF03\r\n#"s, false},
      // Status and mode flags: hex digits of either case at their place; the letters before
      // them on the long-reply models are the drive's own.
      {"r", "ST001A\r\n"s, true},
      {"r", "sw001a\0\0"s, true},
      {"r", "XY001A  "s, true},
      {"r", "001a\r\n"s, true},
      {"r", "001a\n\r"s, true},
      {"r", "STzz1G\r\n"s, false},
      {"r", "#ST0010\r"s, false},
      {"r", "001g\r\n"s, false},
      {"q", "MF13\r\n"s, true},
      {"q", "mf1a  "s, true},
      {"q", "1a\r\n"s, true},
      {"q", "1A\0\0"s, true},
      {"q", "MF1Z\r\n"s, false},
      {"q", "#~MF13"s, false},
      {"q", "#MF13\r"s, true},  // shifted, but hex digits where the tool takes them
      {"q", "?ERR\r\n"s, false},
      // Failure memory: the code's two hex digits; the letters are shown as they come.
      {"j03", "E:0B\r\n"s, true},
      {"j03", "e-0b\0\0"s, true},
      {"j03", "#E:0B\r"s, false},
      {"j03", "E:0G\r\n"s, false},
      {"j1", "BA--------\r\n"s, true},
      {"j1", "BA-----\r\n---"s, true},
      {"j1", "BA--------\r"s, false},  // one byte short
      // Writes and drive commands: any two bytes but a refusal.
      {"f3+0001234", "OK"s, true},
      {"h0300077", "ok"s, true},
      {"H0000400", "A\x06"s, true},
      {"m", "#O"s, true},
      {"S11103", "\0\0"s, true},
      {"o", "?E"s, false},
      {"L0", "O"s, false},
      // Free text and no reply.
      {"a0", "QM11 V1.23"s, true},
      {"s11107", "#~*anything"s, true},
      {"K", ""s, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replyFits(c.command, c.reply), c.fits)
        << c.command << " " << testing::PrintToString(c.reply);
  }
}

// Some models read live values with "g": their field is a decimal value, a sign allowed.
TEST(ReplyFits, TakesASignedLiveValueReadByG) {
  EXPECT_TRUE(replyFits("g20", "+0235\r\n"s, GReadField::DecimalValue));
  EXPECT_TRUE(replyFits("g20", "  235\0\0"s, GReadField::DecimalValue));
  EXPECT_TRUE(replyFits("g20", "00235\r\n"s, GReadField::DecimalValue));
  EXPECT_FALSE(replyFits("g20", "+0235\r\n"s, GReadField::Digits));
  EXPECT_FALSE(replyFits("g20", "+02x5\r\n"s, GReadField::DecimalValue));
}

}  // namespace
}  // namespace kinexa
