// The parameter store: the last reply of every drive parameter, byte for byte, as fixed-
// width ASCII rows indexed by parameter number. Values are converted only where shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/records.h"

namespace kinexa {

struct Kinexa;

// The value text of a row: its first 8 (e) or 5 (g) characters, ending early at a zero
// byte; empty for a number outside the table.
std::string rowText(const ParameterStore& store, Family family, int number);
// parseDecimal of a value text: "?" replies and empty rows give 0.
std::int32_t rowNumber(std::string_view text);
// rowNumber(rowText(...)).
std::int32_t rowValue(const ParameterStore& store, Family family, int number);

// Stores the whole reply (10 or 7 bytes of replyBuffer) in the row of `number`.
void storeReply(Kinexa& k, Family family, int number);
// Copies the value that follows `prefixLength` characters of commandBuffer (8 for e, 5 for
// g) over the start of the row; the row's last 2 bytes stay as they are.
void writeValueText(Kinexa& k, Family family, int number, int prefixLength);

// The command for a parameter: letter and number with the digits the model uses
// ("e3" / "e03", "g09" / "g009", "f3" / "f03", "h09" / "h009").
std::string parameterCommand(int modelCode, char letter, int number);

// The tables as byte blocks in number order (10 x 20 and 7 x 200 bytes), for parameter files.
std::string eBlock(const ParameterStore& store);
std::string gBlock(const ParameterStore& store);
void setEBlock(ParameterStore& store, std::string_view bytes);
void setGBlock(ParameterStore& store, std::string_view bytes);

}  // namespace kinexa
