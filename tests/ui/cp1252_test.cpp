// The one Windows-1252 converter: the front ends' strings, UTF-8 for files and JSON, and text
// for a terminal.
#include "base/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace kinexa {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughAToolkitString) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char16_t code = cp1252ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(static_cast<unsigned char>(unicodeToCp1252(code)), byte);
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(fromUtf8(toUtf8(one)), one);
  }
}

TEST(Cp1252, TheCodePageAndItsFiveUndefinedBytes) {
  const struct {
    unsigned char byte;
    char16_t code;
    const char* utf8;
  } cases[] = {
      {0x41, u'A', "A"},
      {0x80, 0x20AC, "\xE2\x82\xAC"},  // euro sign
      {0x8A, 0x0160, "\xC5\xA0"},      // S with caron
      {0x9F, 0x0178, "\xC5\xB8"},      // Y with diaeresis
      {0xE4, 0x00E4, "\xC3\xA4"},      // a with diaeresis, as in "Verzögerung"'s kin
      {0xB0, 0x00B0, "\xC2\xB0"},      // degree sign
      // The bytes the code page leaves free: the C1 control characters of their value.
      {0x81, 0x0081, "\xC2\x81"},
      {0x8D, 0x008D, "\xC2\x8D"},
      {0x8F, 0x008F, "\xC2\x8F"},
      {0x90, 0x0090, "\xC2\x90"},
      {0x9D, 0x009D, "\xC2\x9D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp1252ToUnicode(c.byte), c.code);
    EXPECT_EQ(toUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
  }
}

TEST(Cp1252, ACharacterTheCodePageLacksBecomesAQuestionMark) {
  EXPECT_EQ(unicodeToCp1252(u'\u03A9'), '?');  // Greek capital omega
  EXPECT_EQ(unicodeToCp1252(U'\U0001F600'), '?');
  EXPECT_EQ(fromUtf8("\xCE\xA9 \xF0\x9F\x98\x80 \xE2\x82\xAC"), "? ? \x80");
  // Bytes that are no UTF-8 are taken as the code page's already.
  EXPECT_EQ(fromUtf8("Gr\xF6\xDF"
                     "e"),
            "Gr\xF6\xDF"
            "e");
}

TEST(Cp1252, ATerminalGetsNoControlCharacter) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"a\tb", "a\tb"},
      {"a\rb\nc\x1B[2J", "a?b?c?[2J"},
      {"\x7F", "?"},
      {"\x81\x8D\x8F\x90\x9D", "?????"},
      {"\x80 \xE4", "\xE2\x82\xAC \xC3\xA4"},
  };
  for (const auto& c : cases) EXPECT_EQ(toTerminal(c.bytes), c.shown) << c.bytes;
}

}  // namespace
}  // namespace kinexa
