// The parameter file image and what a load sends: layouts byte for byte, the header, the
// command list of every model and the mode commands.
#include <gtest/gtest.h>

#include "files/files_fixture.h"
#include "files/parameter_file.h"
#include "params/store.h"

namespace kinexa::test {
namespace {

// Cuts count bytes out of a file image as a string. Zero bytes are kept, so an expected value with
// trailing zeros needs its length given. The iterators are unchecked: offset + count must not pass
// the end, which is why the size is asserted before a call.
std::string at(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t count) {
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
}

// Drops each command's data, so a list can be compared by command and order alone.
std::vector<std::string> texts(const std::vector<FileCommand>& commands) {
  std::vector<std::string> result;
  for (const FileCommand& c : commands) result.push_back(c.text);
  return result;
}

// The offsets add up from the block sizes: 4 bytes of tag, 70 of identity, 50 of diagnostics, so E
// rows start at 124. Six of them at 10 bytes lead to 184, 55 G rows at 7 bytes to 569, and 3 bytes
// of mode text to 572.
TEST(ParameterFile, Model1FileHoldsTheBlocksAtTheirOffsets) {
  FilesFixture f(1);
  ASSERT_TRUE(readOut(f));
  // The mode text can still be empty when the read-out has ended, so the test waits for it;
  // otherwise the last check would compare nothing but zero bytes.
  ASSERT_TRUE(f.tickUntil([&] { return f.k.live.modeText[0] != '\0'; }));
  const std::vector<std::uint8_t> bytes = buildParameterFile(f.k, FileLayout::Short);
  ASSERT_EQ(bytes.size(), 572u);
  EXPECT_EQ(at(bytes, 0, 8), "KX**QM11");
  EXPECT_EQ(at(bytes, 4, 11), rowBytes(f.k.link.identityBuffer[0]));
  // The 70 identity bytes hold six whole rows of 11 and the first 4 bytes of row 6, which begins
  // at 4 + 66 = 70.
  EXPECT_EQ(at(bytes, 70, 4), rowBytes(f.k.link.identityBuffer[6]).substr(0, 4));
  EXPECT_EQ(at(bytes, 124 + 10 * 1, 10), rowBytes(f.k.params.eRows[1]));
  // The drive's own value fills the first 8 of an E row's 10 bytes; for a G row it is 5 of 7.
  EXPECT_EQ(at(bytes, 124 + 10 * 1, 8), f.drive.eParameter(1));
  EXPECT_EQ(at(bytes, 184 + 7 * 4, 5), f.drive.gParameter(4));
  EXPECT_EQ(at(bytes, 184 + 7 * 54, 7), rowBytes(f.k.params.gRows[54]));
  EXPECT_EQ(at(bytes, 569, 3), std::string(f.k.live.modeText.data(), 3));
}

// The long layout takes 20 E rows from 172 and 200 G rows from 372, ending at 1772 before the mode
// text. The tables are written whole, so a row set by hand reaches the file although no read
// filled it.
TEST(ParameterFile, Model8FileHoldsWholeTablesAndRowsItNeverReads) {
  FilesFixture f(8);
  ASSERT_TRUE(readOut(f));
  setRow(f.k.params.eRows[7], "+0000077");  // row 7 is never read by model 8
  setRow(f.k.params.gRows[199], "12345");
  const std::vector<std::uint8_t> bytes = buildParameterFile(f.k, FileLayout::Long);
  ASSERT_EQ(bytes.size(), 1775u);
  EXPECT_EQ(at(bytes, 0, 8), "KX**QM18");
  EXPECT_EQ(at(bytes, 4 + 11 * 7, 11), rowBytes(f.k.link.identityBuffer[7]));
  EXPECT_EQ(at(bytes, 172 + 10 * 7, 10), rowBytes(f.k.params.eRows[7]));
  // Row 6 was neither read nor set and goes out as ten zero bytes.
  EXPECT_EQ(at(bytes, 172 + 10 * 6, 10), std::string(10, '\0'));
  EXPECT_EQ(at(bytes, 172 + 10 * 16, 8), f.drive.eParameter(16));
  EXPECT_EQ(at(bytes, 372 + 7 * 160, 5), f.drive.gParameter(160));
  EXPECT_EQ(at(bytes, 372 + 7 * 199, 7), rowBytes(f.k.params.gRows[199]));
}

// The sizes include both neighbours of 572 and of 1775, so a file one byte short or long is
// refused too. The bytes hold no header either, yet the answer has to be the wrong size.
TEST(ParameterFile, ParseSplitsByTheSizeAndRefusesEveryOtherSize) {
  for (int size : {0, 4, 571, 573, 1774, 1776, 4096}) {
    ParameterFile file;
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 'x');
    EXPECT_EQ(parseParameterFile(bytes, file), kWrongSize) << size;
  }
  for (FileLayout layout : {FileLayout::Short, FileLayout::Long}) {
    const std::vector<std::uint8_t> bytes = blankFile(layout, "QM14", "13");
    ParameterFile file;
    ASSERT_EQ(parseParameterFile(bytes, file), kParsed);
    EXPECT_EQ(file.layout, layout);
    EXPECT_EQ(fileHeader(file), "KX**QM14");
    // The mode text is the file's last three bytes, closing zero included, hence the explicit
    // length.
    EXPECT_EQ(file.modeText, std::string("13\0", 3));
    // QM14 belongs to the short layout. The same header in a long file still parses, but names no
    // model and gives 0.
    EXPECT_EQ(fileModel(file), layout == FileLayout::Short ? 4 : 0);
  }
}

TEST(ParameterFile, HeadersNameTheModelsByTheirFirstFourCharacters) {
  const struct {
    int model;
    const char* header;
  } cases[] = {{1, "KX**QM11"}, {6, "KX**QM16"}, {7, "KX**QM17"}, {8, "KX**QM18"}};
  for (const auto& c : cases) {
    EXPECT_EQ(expectedHeader(c.model), c.header);
    ParameterFile file;
    const FileLayout layout = c.model == 8 ? FileLayout::Long : FileLayout::Short;
    // blankFile puts the tag in front itself, so the first four characters are skipped here.
    ASSERT_EQ(parseParameterFile(blankFile(layout, std::string(c.header + 4)), file), kParsed);
    EXPECT_EQ(fileModel(file), c.model);
  }
}

// A short file ends its tables at E row 5 and G row 54. Rows 10 and 60 lie past them and must come
// through the load unchanged.
TEST(ParameterFile, ApplyKeepsWhatLiesBeyondAShortFilesBlocksAndTheRowEnds) {
  FilesFixture f(1);
  setRow(f.k.params.eRows[10], "+0000010");
  setRow(f.k.params.gRows[60], "00060");
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Short, "QM11");
  // A damaged identity block with no zero byte at the end of any row.
  std::fill(bytes.begin() + 4, bytes.begin() + 74, 'A');
  putValue(bytes, FileLayout::Short, Family::G, 3, "00077");
  ParameterFile file;
  ASSERT_EQ(parseParameterFile(bytes, file), kParsed);
  applyParameterFile(f.k, file);
  EXPECT_EQ(rowText(f.k.params, Family::G, 3), "00077");
  EXPECT_EQ(rowText(f.k.params, Family::E, 10), "+0000010");
  EXPECT_EQ(rowText(f.k.params, Family::G, 60), "00060");
  // Each row's last byte has to stay zero, because the rows are read as C strings. Row 0 got
  // eleven 'A' bytes from the file and keeps ten of them.
  for (const auto& row : f.k.link.identityBuffer) EXPECT_EQ(row.back(), '\0');
  EXPECT_EQ(std::string(f.k.link.identityBuffer[0].data()), "AAAAAAAAAA");
}

// The order is part of the check, since the vectors are compared whole. The numbers have gaps,
// such as no H06 or H12, and models 2, 6 and 7 have no F5.
TEST(ParameterFile, EveryModelWritesItsCommandsInOrder) {
  const std::vector<std::string> common = {"H00", "H01", "H02", "H03", "H04", "H05",
                                           "H07", "H08", "H09", "H10", "H11", "H13"};
  const std::vector<std::string> model1 = {"H14", "H15", "H16", "H17", "H18", "H24", "H25", "H26",
                                           "H27", "H28", "H29", "H30", "H31", "H32", "H33", "H36",
                                           "H37", "H38", "H39", "H40", "H41", "H42", "H43", "H44"};
  const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> f0to5 = {"F0", "F1", "F2", "F3", "F4", "F5"};
  const std::vector<std::string> f0to4 = {"F0", "F1", "F2", "F3", "F4"};
  const std::vector<std::string> model4 =
      join(model1, {"H46", "H48", "H49", "H50", "H51", "H52", "H54"});
  const struct {
    int model;
    std::vector<std::string> commands;
  } cases[] = {
      {1, join(join(f0to5, common), model1)},
      {2, join(join(f0to4, common), {"H14"})},
      {3, join(join(f0to5, common), model1)},
      {4, join(join(f0to5, common), model4)},
      {5, join(join(f0to5, common), model4)},
      {6, join(join(f0to4, common), {"H14", "H15", "H16", "H17", "H24", "H26", "H27"})},
      {7, join(join(f0to4, common), {"H15", "H16", "H17", "H18", "H24"})},
  };
  // A store with no values set is enough: the model alone decides which commands appear, and empty
  // rows are not left out.
  ParameterStore store;
  for (const auto& c : cases) EXPECT_EQ(texts(parameterWrites(c.model, store)), c.commands);
  EXPECT_TRUE(parameterWrites(0, store).empty());

  const std::vector<std::string> m8 = texts(parameterWrites(8, store));
  ASSERT_EQ(m8.size(), 80u);  // 13 "F" and 67 "H"
  // Model 8 writes its H numbers with three digits and its F numbers with two; F06 to F09 do not
  // occur.
  EXPECT_EQ(std::vector<std::string>(m8.begin(), m8.begin() + 14),
            (std::vector<std::string>{"F00", "F01", "F02", "F03", "F04", "F05", "F10", "F11", "F12",
                                      "F13", "F14", "F15", "F16", "H000"}));
  for (const char* command : {"H013", "H024", "H035", "H061", "H082", "H146", "H160"})
    EXPECT_NE(std::find(m8.begin(), m8.end(), command), m8.end()) << command;
  for (const char* command : {"H006", "H012", "H014", "H026", "H034", "H036", "H040", "H053"})
    EXPECT_EQ(std::find(m8.begin(), m8.end(), command), m8.end()) << command;
  EXPECT_EQ(m8.back(), "H160");
}

// An E value is cut to 8 bytes, which drops the row's line end, and a G value is 5 bytes whatever
// they hold.
TEST(ParameterFile, WritesCarryTheRowsValueBytesAsStoredZeroBytesIncluded) {
  ParameterStore store;
  setRow(store.eRows[3], "+0001234\r\n");
  setRow(store.gRows[27], "000");  // two zero bytes follow
  const std::vector<FileCommand> writes = parameterWrites(6, store);
  EXPECT_EQ(writes[3].text, "F3");
  EXPECT_EQ(writes[3].data, "+0001234");
  const auto h27 = std::find_if(writes.begin(), writes.end(),
                                [](const FileCommand& c) { return c.text == "H27"; });
  // The iterator is dereferenced next, so a missing H27 has to end the test here.
  ASSERT_NE(h27, writes.end());
  EXPECT_EQ(h27->data, std::string("000\0\0", 5));
}

// The first character gives X. The second is a hex digit: its lowest bit gives T and the next two
// bits give L. So "13" has 3 = 0011, hence T1 and L1, and "05" has 5 = 0101, hence T1 and L2. When
// the two bits make 3, as in "06" or "1f", no L command is sent. Missing or zero characters count
// as 0.
TEST(ParameterFile, TheModeTextGivesDirectionPositioningTypeAndOperatingMode) {
  const struct {
    std::string modeText;
    std::vector<std::string> commands;
  } cases[] = {
      {"13", {"T1", "L1", "X1"}}, {"06", {"T0", "X0"}},
      {"00", {"T0", "L0", "X0"}}, {"05", {"T1", "L2", "X0"}},
      {"1f", {"T1", "X1"}},       {"10", {"T0", "L0", "X1"}},
      {"", {"T0", "L0", "X0"}},   {std::string("\0\0", 2), {"T0", "L0", "X0"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(modeCommands(c.modeText)), c.commands) << c.modeText;
}

}  // namespace
}  // namespace kinexa::test
