// The shape each command's reply must have before it is used: every form the drive may give
// is taken, an error reply, junk or a reply shifted by it never.
#include "protocol/reply_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace kinexa {
namespace {

TEST(ReplyFits, TakesTheDrivesFormsAndNothingElse) {
  const struct {
    const char* command;
    std::string reply;
    bool fits;
  } cases[] = {
      // Parameters: a sign and seven digits, five digits; then CR LF.
      {"e3", "+0001234\r\n", true},
      {"e03", "-0001234\r\n", true},
      {"e3", " 0001234\r\n", false},
      {"e3", "#+000123\r\n", false},
      {"e3", "+0001234\n\r", false},
      {"e3", "DDDDDDDDDD", false},
      {"g03", "00400\r\n", true},
      {"g19", "00238\r\n", true},
      {"g03", "+0400\r\n", false},
      {"g03", "0040x\r\n", false},
      // Live and diagnostic values: blanks, a sign, digits.
      {"z", "-0000250\r\n", true},
      {"z", "    -250\r\n", true},
      {"z", "       +\r\n", false},
      {"z", "#-000025\r", false},
      {"b04", "+0000120\r\n", true},
      {"b04", "+12ab567\r\n", false},
      {"v", "+0120\r\n", true},
      {"v", "-012\r\n", true},
      {"v", " +12\r\n", true},
      {"v", "+01 2\r\n", false},
      // Status and mode flags: prefix letters on the long-reply models, hex digits of either case.
      {"r", "ST001A\r\n", true},
      {"r", "SW001a\r\n", true},
      {"r", "st001a\r\n", true},
      {"r", "001a\r\n", true},
      {"r", "XY001A\r\n", false},
      {"r", "STzz1G\r\n", false},
      {"r", "#ST0010\r", false},
      {"q", "MF13\r\n", true},
      {"q", "1a\r\n", true},
      {"q", "MF1Z\r\n", false},
      {"q", "#MF13\r", false},
      {"q", "DDDD", false},
      {"q", "?ERR\r\n", false},
      // Failure memory.
      {"j03", "E:0B\r\n", true},
      {"j03", "E:0b\r\n", true},
      {"j03", "#E:0B\r", false},
      {"j03", "DDDDDD", false},
      {"j1", "BA--------\r\n", true},
      {"j1", "BA-----\r\n--\r\n", false},
      // Writes and drive commands: exactly the drive's "OK".
      {"f3+0001234", "OK", true},
      {"h0300077", "OK", true},
      {"H0000400", "OK", true},
      {"m", "OK", true},
      {"S11103", "OK", true},
      {"L0", "ok", false},
      {"m", "#O", false},
      {"m", "DD", false},
      {"o", "?E", false},
      // Free text and no reply.
      {"a0", "QM11 V1.23", true},
      {"s11107", "#~*anything", true},
      {"K", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replyFits(c.command, c.reply), c.fits) << c.command << " " << c.reply;
  }
}

}  // namespace
}  // namespace kinexa
