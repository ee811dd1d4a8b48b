// The parameter file: a raw image of the drive's set-up as the tool holds it. A 4-byte tag,
// then blocks copied byte for byte from the identification rows, the diagnostic rows, the
// e- and g-tables and the mode text. Two layouts, told apart by size: 572 bytes for models
// 1 to 7 (and for a save with no model identified), 1775 bytes for model 8.
//
// Everything here works on bytes and records only (no drive, no window, no file system), so
// that damaged files can be fed to it directly.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "profile/drive_profile.h"
#include "state/records.h"

namespace kinexa {

struct Kinexa;

inline constexpr int kShortFileSize = 572;
inline constexpr int kLongFileSize = 1775;
inline constexpr const char* kFileTag = "KX**";
inline constexpr int kFileHeaderSize = 8;  // the tag and the first 4 bytes of identity row 0

// The sizes of one layout's blocks, in file order after the tag.
struct FileBlocks {
  int identity;
  int diagnostics;
  int eRows;
  int gRows;
  int modeText;
};
FileBlocks fileBlocks(FileLayout layout);
int fileSize(FileLayout layout);

// The scratch copy of one file: its blocks as they stand in it. Nothing of it reaches the
// tool's memory until applyParameterFile.
struct ParameterFile {
  FileLayout layout = FileLayout::Short;
  std::string tag;
  std::string identity;
  std::string diagnostics;
  std::string eRows;
  std::string gRows;
  std::string modeText;
};

enum ParseResult {
  kParsed = 0,
  kWrongSize = -1,  // neither 572 nor 1775 bytes
};

// Splits a whole file into its blocks by its size. kParsed or kWrongSize.
int parseParameterFile(std::span<const std::uint8_t> bytes, ParameterFile& file);

// The file image of the tool's memory in the layout of `layout`.
std::vector<std::uint8_t> buildParameterFile(const Kinexa& k, FileLayout layout);
// Copies the file's blocks over the start of the identification rows, diagnostic rows,
// parameter tables and mode text; what lies beyond a short file's blocks stays as it was.
void applyParameterFile(Kinexa& k, const ParameterFile& file);

// The 8 characters a load compares: the tag and the first 4 bytes of identity row 0.
std::string fileHeader(const ParameterFile& file);
// "KX**" and the first 4 characters of the model's text ("KX**QM16" for QM16LV).
std::string expectedHeader(int modelCode);
// The model whose header the file carries, 0 when none: models 1 to 7 for the short layout,
// 8 for the long one.
int fileModel(const ParameterFile& file);

// The value text of a parameter as the file holds it (8 or 5 bytes, ending early at a zero
// byte); empty for a row beyond the file's blocks.
std::string fileValueText(const ParameterFile& file, Family family, int number);

// The value bytes of a parameter row as the file holds them (8 or 5 bytes, zero bytes
// included); empty for a row beyond the file's blocks.
std::string fileValueBytes(const ParameterFile& file, Family family, int number);

// Whether the value bytes of a row are a value of its field: a sign and 7 digits for an
// e-row, 5 digits for a g-row.
bool isRowValue(Family family, std::string_view bytes);
// A row nothing ever filled: zero bytes only. A save keeps such rows for the parameters the
// model never reads, and a load sends them as they are (the drive refuses them).
bool isUnfilledRow(std::string_view bytes);
// The mode text's first two characters are hexadecimal digits (either case).
bool isModeText(std::string_view modeText);

// A row a load would send that holds no value of its field. `number` -1 is the mode text.
struct BadFileRow {
  Family family = Family::E;
  int number = -1;
  std::string bytes;  // the row's value bytes (or the mode text's two) as held
};
// The rows a load into a drive of `modelCode` sends from `store` and `modeText` that are
// neither a value of their field nor unfilled, then the mode text when it is no two hex
// digits. Empty: every byte of the load is a value; checked before anything is sent.
std::vector<BadFileRow> checkLoadRows(int modelCode, const ParameterStore& store,
                                      std::string_view modeText);
// The same for the rows of a file, before it reaches the tool's memory.
std::vector<BadFileRow> checkFileRows(int modelCode, const ParameterFile& file);
// "e3", "g09" as the model numbers the row; "mode" for the mode text.
std::string badRowName(int modelCode, const BadFileRow& row);

// The parameter writes of a load into a drive of `modelCode`, in order, with the data taken
// from the store (the file's rows once applied); empty for no model.
std::vector<FileCommand> parameterWrites(int modelCode, const ParameterStore& store);
// The commands that restore the operating mode of a mode text: "T0"/"T1", then "L0", "L1"
// or "L2" (none when both positioning-type bits are set), then "X0"/"X1".
std::vector<FileCommand> modeCommands(std::string_view modeText);

}  // namespace kinexa
