/*
 * Decides whether received bytes have the form that belongs to a command. `replyFits` chooses the
 * form by the command's first letter and in most cases hands a field test to `fieldThenTrailer`,
 * which also checks the exact length and the line end. The small wrappers give the field tests one
 * common signature, with a width that counts the sign. Nothing here keeps state or changes the
 * reply.
 */
#include "protocol/reply_shape.h"

namespace kinexa {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Looks at the first `count` characters and accepts longer text; whoever needs an exact length
// checks it separately. A count of 0 passes, which is why `isSignedValueField` has its own test
// for a missing digit.
bool allOf(std::string_view text, int count, bool (*test)(char)) {
  if (count < 0 || static_cast<int>(text.size()) < count) return false;
  for (int i = 0; i < count; ++i)
    if (!test(text[i])) return false;
  return true;
}

}  // namespace

bool isAcknowledgement(std::string_view reply) {
  return reply == kAcknowledgement;
}

bool isErrorReply(std::string_view reply) {
  return !reply.empty() && reply[0] == '?';
}

bool isSignedField(std::string_view text, int digits) {
  // The test for empty text has to come first, since `substr(1)` throws on an empty view.
  return !text.empty() && (text[0] == '+' || text[0] == '-') &&
         allOf(text.substr(1), digits, isDigit);
}

bool isUnsignedField(std::string_view text, int digits) {
  return allOf(text, digits, isDigit);
}

bool isHexField(std::string_view text, int digits) {
  return allOf(text, digits, isHexDigit);
}

// Example: "  42" with width 4 skips two blanks and then needs two digits. A blank after the sign
// or between digits fails.
bool isSignedValueField(std::string_view text, int width) {
  if (width <= 0 || static_cast<int>(text.size()) < width) return false;
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  if (i < width && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == width) return false;  // no digit at all
  return allOf(text.substr(i), width - i, isDigit);
}

// The size is compared before the two characters are read, so a short reply gives false instead of
// a read past its end.
bool hasTrailer(std::string_view reply, int at) {
  return at >= 0 && static_cast<int>(reply.size()) >= at + 2 && reply[at] == '\r' &&
         reply[at + 1] == '\n';
}

namespace {

// The reply may use either case, but `prefix` must consist of capital letters, because the
// conversion below shifts each of its characters without a test.
bool samePrefix(std::string_view reply, std::string_view prefix) {
  if (reply.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = reply[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const char wanted = static_cast<char>(prefix[i] - 'A' + 'a');
    if (lower != wanted) return false;
  }
  return true;
}

// Bytes from 0x80 up fail whether `char` is signed or not: they are either negative or above 0x7E.
bool isPrintable(char c) {
  return c >= 0x20 && c <= 0x7E;
}

// A field of `width` characters at the start, then CR LF: the whole reply.
bool fieldThenTrailer(std::string_view reply, int width, bool (*field)(std::string_view, int)) {
  // With width 8, "+0001234" and its line end make exactly 10 bytes; one byte more or less fails.
  return static_cast<int>(reply.size()) == width + 2 && field(reply, width) &&
         hasTrailer(reply, width);
}

bool signedValue(std::string_view text, int width) {
  return isSignedValueField(text, width);
}

bool signedParameter(std::string_view text, int width) {
  // The width includes the sign, the digit count does not: 8 characters are a sign and 7 digits.
  return isSignedField(text, width - 1);
}

bool unsignedParameter(std::string_view text, int width) {
  return isUnsignedField(text, width);
}

bool hexWord(std::string_view text, int width) {
  return isHexField(text, width);
}

bool printableText(std::string_view text, int width) {
  return allOf(text, width, isPrintable);
}

bool isNoLineEnd(char c) {
  return c != '\r' && c != '\n';
}

// Failure letters: the drive's letters are shown as they come, so any byte but a line end.
bool letterText(std::string_view text, int width) {
  return allOf(text, width, isNoLineEnd);
}

// Upper and lower case are different commands here. Letters handled by the switch in `replyFits`
// never get this far.
bool isDriveCommand(char letter) {
  return std::string_view("fhFHmonPtxLTXS").find(letter) != std::string_view::npos;
}

}  // namespace

bool replyFits(std::string_view command, std::string_view reply) {
  if (command.empty() || reply.empty()) return true;  // nothing awaited
  // Has to precede the switch, where the free-text rows would accept a refusal as data.
  if (isErrorReply(reply)) return false;
  const int length = static_cast<int>(reply.size());
  switch (command[0]) {
    case 'a':
    case 's':
      return true;  // identification rows: free text
    case 'e':
      return fieldThenTrailer(reply, 8, signedParameter);
    case 'g':
      return fieldThenTrailer(reply, 5, unsignedParameter);
    case 'z':
    case 'b':
      return fieldThenTrailer(reply, 8, signedValue);
    case 'v':
      // The width follows from the reply: 7 bytes mean a field of 5 characters. One or two bytes
      // give a width below 1, which `isSignedValueField` rejects.
      return fieldThenTrailer(reply, length - 2, signedValue);
    case 'r':
      // The length tells the two forms apart: 8 bytes are two letters, four hex digits and the
      // line end; the form without letters needs 6.
      if (length == 8)
        return (samePrefix(reply, "ST") || samePrefix(reply, "SW")) &&
               fieldThenTrailer(reply.substr(2), 4, hexWord);
      return fieldThenTrailer(reply, 4, hexWord);
    case 'q':
      if (length == 6)
        return samePrefix(reply, "MF") && fieldThenTrailer(reply.substr(2), 2, hexWord);
      return fieldThenTrailer(reply, 2, hexWord);
    case 'j':
      // Compares the whole command, since "j10" starts with the same two characters but is
      // answered with a single code.
      if (command == "j1") return fieldThenTrailer(reply, 10, letterText);
      // The length test guards `substr(2)`, which would throw on a one-byte reply.
      return length == 6 && printableText(reply, 2) &&
             fieldThenTrailer(reply.substr(2), 2, hexWord);
    default:
      break;
  }
  if (isDriveCommand(command[0])) return isAcknowledgement(reply);
  return true;  // no shape known for it: taken as before
}

}  // namespace kinexa
