// What the tool relies on in the drive's replies. A reply is used when it has its command's
// length and the characters the tool takes from it are of their kind: a parameter's sign and
// digits, a live value's decimal field, the hex digits of the status word and the mode flags,
// the failure code. Every other byte (the two trailer bytes, the letters before a long status
// or mode reply, the text of an acknowledgement or of an error reply) is the drive's own
// choice and is never looked at. Bytes whose used characters are not of their kind (junk on
// the line, a reply shifted by it) are a failed read: never a value.
#pragma once

#include <string_view>

namespace kinexa {

// Any two bytes whose first is not "?" acknowledge a write or a drive command: their text is
// the drive's own.
bool isAcknowledgement(std::string_view reply);
// "?" first: the drive refused the command, whatever the rest says.
bool isErrorReply(std::string_view reply);

// A sign and `digits` digits ("+0001234").
bool isSignedField(std::string_view text, int digits);
// `digits` digits ("00400").
bool isUnsignedField(std::string_view text, int digits);
// `digits` hexadecimal digits, either case ("00A1", "00a1").
bool isHexField(std::string_view text, int digits);
// A decimal value of `width` characters: blanks, an optional sign, then digits to its end
// ("+1500", "-012", "  42", "00235").
bool isDecimalValueField(std::string_view text, int width);

// How the field of a "g" read is given: five digits for a parameter, or a decimal value for
// the live values that some models read with "g".
enum class GReadField { Digits, DecimalValue };

// Whether `reply`, the bytes taken for `command` (as many as the command's reply has), may be
// used: "e" a sign and 7 digits at 0 to 7 (of 10); "g" 5 digits at 0 to 4 (of 7), or a decimal
// value there for `gField` DecimalValue; "z" and "b.." a decimal value at 0 to 7 (of 10); "v"
// a decimal value at 0 to 4 (of 7) or 0 to 3 (of 6); "r" 4 hex digits at 2 to 5 (of 8) or 0 to
// 3 (of 6); "q" 2 hex digits at 2 to 3 (of 6) or 0 to 1 (of 4); "j00".."j10" 2 hex digits at 2
// to 3 (of 6); "j1" any 12 bytes (the ten failure letters are shown as they come); writes and
// drive commands an acknowledgement. Identification rows are free text, and commands without
// a reply have nothing to check: both always fit. An error reply never fits; callers that take
// refusals test isErrorReply first.
bool replyFits(std::string_view command, std::string_view reply,
               GReadField gField = GReadField::Digits);

}  // namespace kinexa
