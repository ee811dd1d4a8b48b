/*
 * Moves drive replies from the exchange buffers into fixed-width rows and turns rows back into
 * text, numbers and file blocks. A reply fills a whole row, while a value just sent overwrites
 * only the leading part, until a later reply replaces it. Row access by number checks the range
 * first and leaves the store alone when it fails.
 */
#include "params/store.h"

#include <algorithm>
#include <cstdio>

#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

bool validNumber(Family family, int number) {
  return number >= 0 && number < (family == Family::E ? kERows : kGRows);
}

// Call validNumber first: the number indexes the row array unchecked.
char* rowData(ParameterStore& store, Family family, int number) {
  return family == Family::E ? store.eRows[number].data() : store.gRows[number].data();
}

const char* rowData(const ParameterStore& store, Family family, int number) {
  return family == Family::E ? store.eRows[number].data() : store.gRows[number].data();
}

}  // namespace

std::string rowText(const ParameterStore& store, Family family, int number) {
  if (!validNumber(family, number)) return {};
  const char* row = rowData(store, family, number);
  const int size = family == Family::E ? kEValueSize : kGValueSize;
  // Without a zero byte std::find gives the end pointer, so a full-width value needs no
  // terminator.
  return std::string(row, std::find(row, row + size, '\0'));
}

std::int32_t rowNumber(std::string_view text) {
  return parseDecimal(text);
}

std::int32_t rowValue(const ParameterStore& store, Family family, int number) {
  return rowNumber(rowText(store, family, number));
}

void storeReply(Kinexa& k, Family family, int number) {
  if (!validNumber(family, number)) return;
  // A read of the target by a read-out is newer than a target read back before it.
  if (family == Family::E && number == 0) k.params.hasTargetReadBack = false;
  const int size = family == Family::E ? kERowSize : kGRowSize;
  std::copy_n(k.exchange.replyBuffer.begin(), size, rowData(k.params, family, number));
}

void writeValueText(Kinexa& k, Family family, int number, int prefixLength) {
  if (!validNumber(family, number) || prefixLength < 0) return;
  const int size = family == Family::E ? kEValueSize : kGValueSize;
  const auto& command = k.exchange.commandBuffer;
  // With the prefix "f03" an e-value takes characters 3 to 10; if they don't fit in the buffer,
  // the row keeps its old value.
  if (prefixLength + size > static_cast<int>(command.size())) return;
  std::copy_n(command.begin() + prefixLength, size, rowData(k.params, family, number));
}

std::string parameterCommand(int modelCode, char letter, int number) {
  const bool eFamily = letter == 'e' || letter == 'f' || letter == 'F';
  const DriveProfile& profile = driveProfile(modelCode);
  const int digits = eFamily ? profile.eDigits : profile.gDigits;
  char text[16];
  // The digit count is a minimum width: 3 with two digits gives "03", and a longer number is not
  // cut.
  std::snprintf(text, sizeof text, "%c%0*d", letter, digits, number);
  return text;
}

std::string eBlock(const ParameterStore& store) {
  std::string bytes;
  for (const auto& row : store.eRows) bytes.append(row.data(), row.size());
  return bytes;
}

std::string gBlock(const ParameterStore& store) {
  std::string bytes;
  for (const auto& row : store.gRows) bytes.append(row.data(), row.size());
  return bytes;
}

void setEBlock(ParameterStore& store, std::string_view bytes) {
  // Cleared even when the bytes hold no complete row.
  store.hasTargetReadBack = false;
  // Only complete rows are copied: 25 bytes replace e-rows 0 and 1, and the others keep their
  // contents.
  for (int i = 0; i < kERows && (i + 1) * kERowSize <= static_cast<int>(bytes.size()); ++i)
    std::copy_n(bytes.begin() + i * kERowSize, kERowSize, store.eRows[i].begin());
}

void setGBlock(ParameterStore& store, std::string_view bytes) {
  for (int i = 0; i < kGRows && (i + 1) * kGRowSize <= static_cast<int>(bytes.size()); ++i)
    std::copy_n(bytes.begin() + i * kGRowSize, kGRowSize, store.gRows[i].begin());
}

}  // namespace kinexa
