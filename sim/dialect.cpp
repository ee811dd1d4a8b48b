/*
 * Builds the table of reply wordings afresh on each call. Lookup by name and the list for usage
 * texts both walk that table, so they cannot disagree about which names exist.
 */
#include "sim/dialect.h"

namespace kinexa::sim {

std::vector<Dialect> namedDialects() {
  std::vector<Dialect> dialects(7);
  dialects[0] = Dialect{};

  dialects[1].name = "nul";
  // Built by count, since a literal of NULs converted to a string would come out empty.
  dialects[1].trailer = std::string(2, '\0');

  dialects[2].name = "blank";
  dialects[2].trailer = "  ";
  dialects[2].decimals = DecimalStyle::Blanks;

  dialects[3].name = "lfcr";
  dialects[3].trailer = "\n\r";
  dialects[3].decimals = DecimalStyle::SignedZeros;

  dialects[4].name = "letters";
  dialects[4].statusLetters = "xy";
  dialects[4].modeLetters = "xy";
  dialects[4].failureLetters = "#=";
  dialects[4].lowerCaseHex = true;

  dialects[5].name = "ack";
  dialects[5].acknowledgement = "ok";
  dialects[5].errorText = "?E0042";
  dialects[5].errorFillsReply = true;

  Dialect& far = dialects[6];
  far.name = "far";
  // The explicit length keeps the leading NUL, at which a plain literal would end.
  far.trailer = std::string("\0\n", 2);
  far.acknowledgement = "A\x06";
  far.errorText = "?x";
  far.statusLetters = "xy";
  far.modeLetters = "zw";
  far.failureLetters = "F-";
  far.lowerCaseHex = true;
  far.decimals = DecimalStyle::BlankSign;
  return dialects;
}

// `dialect` is left untouched when no name matches.
bool dialectNamed(const std::string& name, Dialect& dialect) {
  for (const Dialect& d : namedDialects()) {
    if (d.name == name) {
      dialect = d;
      return true;
    }
  }
  return false;
}

std::string dialectNameList() {
  std::string list;
  for (const Dialect& d : namedDialects()) list += (list.empty() ? "" : ", ") + d.name;
  return list;
}

}  // namespace kinexa::sim
