/*
 * Converts between the drive's values in memory and the bytes of a parameter file, and turns
 * stored rows into the commands that write them. The file is a tag, then identity, diagnostic,
 * e-row and g-row blocks and the mode text, with no lengths stored: the block sizes of the layout
 * alone say where each part lies. Parsing fills a ParameterFile without touching the program's
 * state; applying it is a separate step. The check before a load goes through the same command
 * list as the writes, so both cover the same rows.
 */
#include "files/parameter_file.h"

#include <algorithm>

#include "params/store.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

constexpr int kTagSize = 4;
constexpr int kModelTagSize = 4;
constexpr int kModeTextSize = 3;
// The mode text's last byte is its terminator, so two of its three bytes carry the value.
constexpr int kModeTextDigits = 2;

// Appends `count` bytes of a table of rows to `out`, row after row.
template <typename Rows>
void appendRows(std::string& out, const Rows& rows, int count) {
  // A block may end inside a row. With a count of 70 and identity rows of 11 bytes, six whole rows
  // give 66 bytes and the seventh gives its first 4. The table must hold at least `count` bytes,
  // otherwise the block comes out short and everything after it shifts.
  for (const auto& row : rows) {
    if (count <= 0) return;
    const int take = std::min(count, static_cast<int>(row.size()));
    out.append(row.data(), static_cast<std::size_t>(take));
    count -= take;
  }
}

// Copies `bytes` over the start of a table of rows, row after row.
template <typename Rows>
void copyOverRows(Rows& rows, std::string_view bytes) {
  // Rows beyond the end of `bytes`, and the rest of a row it ends in, keep what they held.
  std::size_t at = 0;
  for (auto& row : rows) {
    if (at >= bytes.size()) return;
    const std::size_t take = std::min(row.size(), bytes.size() - at);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), take, row.begin());
    at += take;
  }
}

std::string textUpToZero(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

// Building, parsing and the size check all take their sizes from here, so a change to one block
// moves every later one in both directions.
FileBlocks fileBlocks(FileLayout layout) {
  // Identity rows 0 to 7, diagnostic rows 0 to 7, both whole tables.
  if (layout == FileLayout::Long)
    return {8 * kIdentityRowSize, 8 * kDiagnosticRowSize, kERows * kERowSize, kGRows * kGRowSize,
            kModeTextSize};
  // Identity rows 0 to 5 and the first 4 bytes of row 6; diagnostic rows 0 to 4; e-rows 0
  // to 5; g-rows 0 to 54.
  return {70, 5 * kDiagnosticRowSize, 6 * kERowSize, 55 * kGRowSize, kModeTextSize};
}

int fileSize(FileLayout layout) {
  const FileBlocks b = fileBlocks(layout);
  return kTagSize + b.identity + b.diagnostics + b.eRows + b.gRows + b.modeText;
}

int parseParameterFile(std::span<const std::uint8_t> bytes, ParameterFile& file) {
  FileLayout layout = FileLayout::Short;
  // The size alone selects the layout, so the two layouts must differ in total size. On any other
  // size `file` is left as it was.
  if (static_cast<int>(bytes.size()) == fileSize(FileLayout::Long))
    layout = FileLayout::Long;
  else if (static_cast<int>(bytes.size()) != fileSize(FileLayout::Short))
    return kWrongSize;
  const FileBlocks b = fileBlocks(layout);
  std::size_t at = 0;
  // Each call moves `at` on, so the calls below must stay in file order. Their counts add up to
  // the size just checked, which keeps the reads inside `bytes`.
  const auto take = [&](int count) {
    std::string block(reinterpret_cast<const char*>(bytes.data()) + at,
                      static_cast<std::size_t>(count));
    at += static_cast<std::size_t>(count);
    return block;
  };
  file.layout = layout;
  file.tag = take(kTagSize);
  file.identity = take(b.identity);
  file.diagnostics = take(b.diagnostics);
  file.eRows = take(b.eRows);
  file.gRows = take(b.gRows);
  file.modeText = take(b.modeText);
  return kParsed;
}

std::vector<std::uint8_t> buildParameterFile(const Kinexa& k, FileLayout layout) {
  const FileBlocks b = fileBlocks(layout);
  std::string bytes(kFileTag);
  appendRows(bytes, k.link.identityBuffer, b.identity);
  appendRows(bytes, k.diagnostics.diagnosticRows, b.diagnostics);
  appendRows(bytes, k.params.eRows, b.eRows);
  appendRows(bytes, k.params.gRows, b.gRows);
  bytes.append(k.live.modeText.data(), k.live.modeText.size());
  return {bytes.begin(), bytes.end()};
}

// Changes memory only. After a short file, e-rows from 6 and g-rows from 55 still hold their
// earlier values.
void applyParameterFile(Kinexa& k, const ParameterFile& file) {
  copyOverRows(k.link.identityBuffer, file.identity);
  // Each identity row ends in a zero byte, which the identity line relies on; a damaged
  // file cannot take it away.
  for (auto& row : k.link.identityBuffer) row.back() = '\0';
  copyOverRows(k.diagnostics.diagnosticRows, file.diagnostics);
  copyOverRows(k.params.eRows, file.eRows);
  k.params.hasTargetReadBack = false;  // the file's target is the one to show
  copyOverRows(k.params.gRows, file.gRows);
  // Wrapped as a table of one row so that the same copy, with its bounds, serves the mode text.
  std::array<std::array<char, 3>, 1> mode{k.live.modeText};
  copyOverRows(mode, file.modeText);
  k.live.modeText = mode[0];
  k.live.modeText.back() = '\0';
}

std::string fileHeader(const ParameterFile& file) {
  return file.tag.substr(0, kTagSize) + file.identity.substr(0, kModelTagSize);
}

std::string expectedHeader(int modelCode) {
  std::string header(kFileTag);
  header.append(std::string_view(modelName(modelCode)).substr(0, kModelTagSize));
  return header;
}

// The layout has to match as well as the header; a known header in a file of the other layout
// gives 0, as an unknown one does.
int fileModel(const ParameterFile& file) {
  const std::string header = fileHeader(file);
  for (const DriveProfile& profile : identifiableModels()) {
    if (profile.fileLayout == file.layout && header == expectedHeader(profile.modelCode))
      return profile.modelCode;
  }
  return 0;
}

std::string fileValueText(const ParameterFile& file, Family family, int number) {
  const bool e = family == Family::E;
  const std::string& rows = e ? file.eRows : file.gRows;
  const std::size_t rowSize = e ? kERowSize : kGRowSize;
  const std::size_t valueSize = e ? kEValueSize : kGValueSize;
  // The whole row must lie in the block: in a short file g-row 54 is the last to pass, and 55
  // gives an empty text.
  if (number < 0 || (static_cast<std::size_t>(number) + 1) * rowSize > rows.size()) return {};
  return textUpToZero(std::string_view(rows).substr(number * rowSize, valueSize));
}

// Unlike fileValueText, keeps zero bytes, so an unfilled row can be told from a number the file
// does not hold, which gives an empty string.
std::string fileValueBytes(const ParameterFile& file, Family family, int number) {
  const bool e = family == Family::E;
  const std::string& rows = e ? file.eRows : file.gRows;
  const std::size_t rowSize = e ? kERowSize : kGRowSize;
  const std::size_t valueSize = e ? kEValueSize : kGValueSize;
  if (number < 0 || (static_cast<std::size_t>(number) + 1) * rowSize > rows.size()) return {};
  return rows.substr(number * rowSize, valueSize);
}

bool isRowValue(Family family, std::string_view bytes) {
  const int size = static_cast<int>(bytes.size());
  return family == Family::E ? size == kEValueSize && isSignedField(bytes, kEValueSize - 1)
                             : size == kGValueSize && isUnsignedField(bytes, kGValueSize);
}

// One nonzero byte is enough to make a row count as filled, and an empty string is not an unfilled
// row.
bool isUnfilledRow(std::string_view bytes) {
  return !bytes.empty() && bytes.find_first_not_of('\0') == std::string_view::npos;
}

bool isModeText(std::string_view modeText) {
  return isHexField(modeText, kModeTextDigits);
}

std::vector<BadFileRow> checkLoadRows(int modelCode, const ParameterStore& store,
                                      std::string_view modeText) {
  std::vector<BadFileRow> bad;
  // Only rows that would be sent are checked. A row of zero bytes passes although it is no number;
  // a partly zeroed one has to pass as a value.
  for (const FileCommand& command : parameterWrites(modelCode, store)) {
    if (isRowValue(command.family, command.data) || isUnfilledRow(command.data)) continue;
    bad.push_back({command.family, command.number, command.data});
  }
  // Every load ends with the mode commands, which the mode text decides.
  if (!isModeText(modeText))
    bad.push_back({Family::E, -1, std::string(modeText.substr(0, kModeTextDigits))});
  return bad;
}

std::vector<BadFileRow> checkFileRows(int modelCode, const ParameterFile& file) {
  // A fresh store, so the check sees the file's rows without disturbing the values in memory.
  ParameterStore rows;
  copyOverRows(rows.eRows, file.eRows);
  copyOverRows(rows.gRows, file.gRows);
  return checkLoadRows(modelCode, rows, file.modeText);
}

std::string badRowName(int modelCode, const BadFileRow& row) {
  if (row.number < 0) return "mode";
  return parameterCommand(modelCode, row.family == Family::E ? 'e' : 'g', row.number);
}

std::vector<FileCommand> parameterWrites(int modelCode, const ParameterStore& store) {
  const DriveProfile& profile = driveProfile(modelCode);
  std::vector<FileCommand> commands;
  for (Family family : {Family::E, Family::G}) {
    const bool e = family == Family::E;
    // Both ends of a range are included and index the store's rows directly, so a profile's ranges
    // must stay within the tables. All e-writes come before the g-writes.
    for (const NumberRange& range : e ? profile.fileEWrites : profile.fileGWrites) {
      for (int n = range.first; n <= range.last; ++n) {
        // The value bytes of the row exactly as stored, zero bytes included.
        const std::string data = e ? std::string(store.eRows[n].data(), kEValueSize)
                                   : std::string(store.gRows[n].data(), kGValueSize);
        commands.push_back({parameterCommand(modelCode, e ? 'F' : 'H', n), data, family, n});
      }
    }
  }
  return commands;
}

// The text must have passed isModeText. For example "12" is 0x12: bit 0 clear gives T0, bit 1
// alone of the middle pair gives L1, and bit 4 set gives X1. With "06" both middle bits are set,
// so only T0 and X0 result.
std::vector<FileCommand> modeCommands(std::string_view modeText) {
  const int flags = parseHex2(modeText);
  std::vector<FileCommand> commands;
  commands.push_back({(flags & 0x01) ? "T1" : "T0", {}, Family::E, -1});
  switch (flags & 0x06) {
    case 0x00:
      commands.push_back({"L0", {}, Family::E, -1});
      break;
    case 0x02:
      commands.push_back({"L1", {}, Family::E, -1});
      break;
    case 0x04:
      commands.push_back({"L2", {}, Family::E, -1});
      break;
    default:
      break;  // both set: no positioning type to restore
  }
  commands.push_back({(flags & 0x10) ? "X1" : "X0", {}, Family::E, -1});
  return commands;
}

}  // namespace kinexa
