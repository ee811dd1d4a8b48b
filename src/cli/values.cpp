#include "cli/values.h"

#include <algorithm>
#include <charconv>

namespace kinexa::cli {

namespace {

long allNines(int digits) {
  long value = 0;
  for (int i = 0; i < digits; ++i) value = value * 10 + 9;
  return value;
}

}  // namespace

bool parseWholeNumber(const std::string& text, long& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a minus but no plus; a leading plus is as good a sign as any.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return first != last && error == std::errc() && end == last;
}

FieldRange entryRange(bool isSigned, int maxLength) {
  // The wire carries a sign and seven digits, or five digits without a sign.
  const int wireDigits = isSigned ? 7 : 5;
  const int digits = maxLength > 0 ? std::min(wireDigits, maxLength) : wireDigits;
  if (!isSigned) return {0, allNines(digits)};
  // A negative number spends one character of the field on its sign.
  const int negativeDigits = maxLength > 0 ? std::min(wireDigits, maxLength - 1) : wireDigits;
  return {-allNines(negativeDigits), allNines(digits)};
}

std::string rangeText(const FieldRange& range) {
  return std::to_string(range.low) + " to " + std::to_string(range.high);
}

}  // namespace kinexa::cli
