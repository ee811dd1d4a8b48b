// How a drive words its replies where the drive command set leaves the choice to the drive:
// the two bytes after a read's field, the text of an acknowledgement and of an error reply,
// the letters before the hex digits of the long status, mode and failure replies, the case of
// hex digits, and how a decimal value is padded where the command set gives a decimal value
// ("z", "b", "v" and model code 7's live values "g19", "g20", "g22"). Reply lengths never
// change: they are the only framing. A parameter read ("e": sign and 7 digits; "g": 5 digits)
// is the same in every dialect, because there the command set names every character.
#pragma once

#include <string>
#include <vector>

namespace kinexa::sim {

// How a decimal value fills its field, shown for 1500 in 8 and 238 in 5 characters.
enum class DecimalStyle {
  Zeros,        // "+0001500"; the live "g" values of model code 7 as 5 digits: "00238"
  SignedZeros,  // "+0001500"; the live "g" values with a sign too: "+0238"
  Blanks,       // leading blanks, a sign only when negative: "    1500", "   -1500", "  238"
  BlankSign,    // leading blanks, then a sign always: "   +1500", "   -1500", " +238"
};

struct Dialect {
  std::string name = "default";
  // The 2 bytes after the field of every "e", "g", "z", "b", "v", "r", "q", "j" and "j1"
  // reply, and the 11th byte of the "s11107"/"s11111" rows (its first byte).
  std::string trailer = "\r\n";
  // The 2 bytes acknowledging a write or a drive command; the first is never "?".
  std::string acknowledgement = "OK";
  // What the drive sends for a command it refuses; begins with "?".
  std::string errorText = "?ERR";
  // True: the error text is filled with blanks and the trailer up to the reply length of
  // the command refused (when that is longer); false: the error text goes out as it is.
  bool errorFillsReply = true;
  std::string statusLetters = "ST";   // before the 4 hex digits of the 8-byte "r" reply
  std::string modeLetters = "MF";     // before the 2 hex digits of the 6-byte "q" reply
  std::string failureLetters = "E:";  // before the 2 hex digits of a "j" + 2 digits reply
  bool lowerCaseHex = false;
  DecimalStyle decimals = DecimalStyle::Zeros;
};

// The named dialects, "default" first. Each differs from the default in what its name says:
//   default  CR LF, "OK", "?ERR" filled to the reply length, "ST"/"MF"/"E:", upper-case hex,
//            decimal values as a sign and zeros
//   nul      trailer NUL NUL
//   blank    trailer of two blanks; decimal values right-aligned in blanks, a sign only when
//            negative ("   -1500", "  238")
//   lfcr     trailer LF CR; decimal values with a sign wherever one is allowed (g20 "+0312")
//   letters  "xy" before long "r" and "q" replies, "#=" before a failure code; lower-case hex
//   ack      acknowledgement "ok"; error reply "?E0042", 6 bytes for a write or drive command
//            (4 more than the tool takes), filled to the length of a longer read
//   far      all at once: trailer NUL LF, acknowledgement "A" ACK, error "?x" (the bare 2
//            bytes for a write or drive command, filled for a read), "xy"/"zw"/"F-" letters,
//            lower-case hex, blanks and a sign in decimal values
std::vector<Dialect> namedDialects();
// The dialect of that name; false for a name none has.
bool dialectNamed(const std::string& name, Dialect& dialect);
// The names, comma-separated, for usage texts.
std::string dialectNameList();

}  // namespace kinexa::sim
