// The numbers an operator gives on the command line: taken exactly as written, or refused.
#pragma once

#include <string>

namespace kinexa::cli {

// The values an entry field carries to the drive.
struct FieldRange {
  long low;
  long high;
};

// A whole decimal number with an optional sign and nothing else ("12", "-5", "+7"); false
// for anything the window would read as some other number ("1e3", "12abc", "", " 3").
bool parseWholeNumber(const std::string& text, long& value);

// What an entry field takes: signed fields a sign and seven digits, unsigned ones five
// digits, neither more characters than the field's maximum length (0: no maximum).
FieldRange entryRange(bool isSigned, int maxLength);

// "-9999999 to 9999999".
std::string rangeText(const FieldRange& range);

}  // namespace kinexa::cli
