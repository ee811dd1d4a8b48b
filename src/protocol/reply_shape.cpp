#include "protocol/reply_shape.h"

namespace kinexa {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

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
  return !text.empty() && (text[0] == '+' || text[0] == '-') &&
         allOf(text.substr(1), digits, isDigit);
}

bool isUnsignedField(std::string_view text, int digits) {
  return allOf(text, digits, isDigit);
}

bool isHexField(std::string_view text, int digits) {
  return allOf(text, digits, isHexDigit);
}

bool isSignedValueField(std::string_view text, int width) {
  if (width <= 0 || static_cast<int>(text.size()) < width) return false;
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  if (i < width && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == width) return false;  // no digit at all
  return allOf(text.substr(i), width - i, isDigit);
}

bool hasTrailer(std::string_view reply, int at) {
  return at >= 0 && static_cast<int>(reply.size()) >= at + 2 && reply[at] == '\r' &&
         reply[at + 1] == '\n';
}

}  // namespace kinexa
