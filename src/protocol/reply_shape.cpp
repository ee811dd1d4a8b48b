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
  return reply.size() == 2 && reply[0] != '?';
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

bool isDecimalValueField(std::string_view text, int width) {
  if (width <= 0 || static_cast<int>(text.size()) < width) return false;
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  if (i < width && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == width) return false;  // no digit at all
  return allOf(text.substr(i), width - i, isDigit);
}

namespace {

// Upper and lower case are different commands here. Letters handled by the switch in `replyFits`
// never get this far.
bool isDriveCommand(char letter) {
  return std::string_view("fhFHmonPtxLTXS").find(letter) != std::string_view::npos;
}

// Hex digits at `from`, in a reply of exactly `length` bytes.
bool hexAt(std::string_view reply, int length, int from, int digits) {
  return static_cast<int>(reply.size()) == length && isHexField(reply.substr(from), digits);
}

}  // namespace

bool replyFits(std::string_view command, std::string_view reply, GReadField gField) {
  if (command.empty() || reply.empty()) return true;  // nothing awaited
  if (isErrorReply(reply)) return false;
  const int length = static_cast<int>(reply.size());
  switch (command[0]) {
    case 'a':
    case 's':
      return true;  // identification rows: free text
    case 'e':
      return length == 10 && isSignedField(reply, 7);
    case 'g':
      if (length != 7) return false;
      return gField == GReadField::DecimalValue ? isDecimalValueField(reply, 5)
                                                : isUnsignedField(reply, 5);
    case 'z':
    case 'b':
      return length == 10 && isDecimalValueField(reply, 8);
    case 'v':
      return (length == 7 || length == 6) && isDecimalValueField(reply, length - 2);
    case 'r':
      return length == 8 ? hexAt(reply, 8, 2, 4) : hexAt(reply, 6, 0, 4);
    case 'q':
      return length == 6 ? hexAt(reply, 6, 2, 2) : hexAt(reply, 4, 0, 2);
    case 'j':
      if (command == "j1") return length == 12;  // the letters are shown as they come
      return hexAt(reply, 6, 2, 2);
    default:
      break;
  }
  if (isDriveCommand(command[0])) return isAcknowledgement(reply);
  return true;  // no shape known for it: taken as before
}

}  // namespace kinexa
