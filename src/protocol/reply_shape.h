// The shapes of the drive's replies. A reply is used only when it has the shape the drive
// gives for its command: the right field at the right place (sign and digits, digits, hex
// digits), the prefix letters and the CR LF trailer where the drive sends them. Anything else
// (an error reply, bytes shifted by junk on the line, a flood) is a failed read: never data,
// never an acknowledgement.
#pragma once

#include <string_view>

namespace kinexa {

// The drive's acknowledgement of a write or a drive command: exactly these two bytes.
inline constexpr std::string_view kAcknowledgement = "OK";

bool isAcknowledgement(std::string_view reply);
// "?" first: the drive refused the command.
bool isErrorReply(std::string_view reply);

// A sign and `digits` digits ("+0001234").
bool isSignedField(std::string_view text, int digits);
// `digits` digits ("00400").
bool isUnsignedField(std::string_view text, int digits);
// `digits` hexadecimal digits, either case ("00A1", "00a1").
bool isHexField(std::string_view text, int digits);
// A decimal field of `width` characters as the live reads give it: blanks, an optional sign,
// then digits to its end ("+1500", "-012", "  42").
bool isSignedValueField(std::string_view text, int width);
// CR LF at `at`.
bool hasTrailer(std::string_view reply, int at);

// Whether `reply`, the bytes taken for `command` (as many as the command's reply has), has
// the shape the drive gives that command: parameters "e" (sign and 7 digits) and "g"
// (5 digits), live and diagnostic values "z", "v", "b.." (a decimal field: blanks, a sign,
// digits), status "r" ("ST"/"SW" and 4 hex digits on the long-reply models, 4 hex digits on
// the others), mode flags "q" ("MF" and 2 hex digits, or 2 hex digits), failure entries
// "j00".."j10" (2 hex digits after two printable characters), failure letters "j1" (10
// bytes, no line end among them), each followed by CR LF; writes and drive commands answer exactly
// "OK". Identification rows are free text, and commands without a reply have nothing to check: both
// always fit. An error reply never fits; callers that take refusals test isErrorReply first.
bool replyFits(std::string_view command, std::string_view reply);

}  // namespace kinexa
