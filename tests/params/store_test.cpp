/*
 * Checks the parameter store on its own, without running the link: fixed-size rows are filled by
 * hand or through the reply and command buffers, then read back as text, numbers or whole byte
 * blocks. An e row has 10 bytes and a g row 7, the last 2 of each lying behind the value part.
 */
#include "params/store.h"

#include <gtest/gtest.h>

#include <string>

#include "params/params_fixture.h"

namespace kinexa::test {
namespace {

TEST(ParameterStore, RowTextIsTheValuePartUpToAZeroByte) {
  ParameterStore store;
  setRow(store.eRows[1], "+0001234\r\n");
  // The literal is split so that the digits after the zero byte are not read as part of the octal
  // escape. The explicit length of 10 keeps the bytes behind the zero.
  setRow(store.eRows[2], std::string("-12\0"
                                     "4567\r\n",
                                     10));
  setRow(store.gRows[7], "00400\r\n");
  setRow(store.gRows[8], "?ERR \r\n");
  struct Case {
    Family family;
    int number;
    const char* text;
  };
  // Numbers -1, 20 and 200 lie just outside the tables or below them and give an empty text, as
  // does a row never filled.
  const Case cases[] = {
      {Family::E, 1, "+0001234"}, {Family::E, 2, "-12"}, {Family::E, 0, ""},
      {Family::E, -1, ""},        {Family::E, 20, ""},   {Family::G, 7, "00400"},
      {Family::G, 8, "?ERR "},    {Family::G, 48, ""},   {Family::G, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(rowText(store, c.family, c.number), c.text);
  }
}

TEST(ParameterStore, RowNumber) {
  struct Case {
    const char* text;
    int value;
  };
  // Blanks and a sign may lead; reading stops at the first character that is no digit, and text
  // without a leading number gives 0.
  const Case cases[] = {
      {"", 0},      {"?ERR ", 0}, {"00042", 42}, {"+0001234", 1234}, {"-0000025", -25},
      {"  17", 17}, {"12ab", 12}, {"#~*00", 0},  {"+", 0},           {"99999", 99999},
  };
  for (const Case& c : cases) EXPECT_EQ(rowNumber(c.text), c.value) << c.text;
}

// A reply is kept whole; a written value replaces the value part and keeps the last 2 bytes.
TEST(ParameterStore, RepliesAndWrittenValues) {
  LinkFixture f(8);
  const std::string reply = "+0000001xy";
  std::copy(reply.begin(), reply.end(), f.k.exchange.replyBuffer.begin());
  storeReply(f.k, Family::E, 3);
  EXPECT_EQ(rowBytes(f.k.params.eRows[3]), reply);
  // The same buffer now fills a 7-byte row, so its first 7 bytes are taken.
  storeReply(f.k, Family::G, 9);
  EXPECT_EQ(rowBytes(f.k.params.gRows[9]), "+000000");

  buildSetCommand(f.k, "f03", true, 8, -1234);
  writeValueText(f.k, Family::E, 3, 3);
  EXPECT_EQ(rowBytes(f.k.params.eRows[3]), "-0001234xy");
  buildSetCommand(f.k, "h009", false, 5, 12);
  // The command is h00900012, so offset 4 yields 00012; the row's last two bytes, 00, stay behind
  // it.
  writeValueText(f.k, Family::G, 9, 4);
  EXPECT_EQ(rowBytes(f.k.params.gRows[9]), "0001200");

  // Numbers outside the tables change nothing.
  const ParameterStore before = f.k.params;
  storeReply(f.k, Family::G, 200);
  writeValueText(f.k, Family::E, -1, 3);
  EXPECT_EQ(eBlock(f.k.params), eBlock(before));
  EXPECT_EQ(gBlock(f.k.params), gBlock(before));
}

TEST(ParameterStore, ParameterCommandDigitsByModel) {
  struct Case {
    int model;
    char letter;
    int number;
    const char* command;
  };
  // Model 8 has one digit more in both families; model 0, no drive, counts as the short form. The
  // letter's case is kept.
  const Case cases[] = {
      {1, 'e', 3, "e3"},     {8, 'e', 3, "e03"},  {8, 'e', 16, "e16"},  {1, 'f', 3, "f3"},
      {8, 'F', 10, "F10"},   {1, 'g', 9, "g09"},  {7, 'g', 23, "g23"},  {8, 'g', 9, "g009"},
      {8, 'g', 160, "g160"}, {2, 'h', 12, "h12"}, {8, 'H', 61, "H061"}, {0, 'e', 0, "e0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parameterCommand(c.model, c.letter, c.number), c.command) << c.command;
}

// The tables as byte blocks, rows in number order; a short block replaces whole rows only.
TEST(ParameterStore, Blocks) {
  ParameterStore store;
  setRow(store.eRows[19], "+0000019\r\n");
  setRow(store.gRows[160], "00160\r\n");
  const std::string e = eBlock(store);
  const std::string g = gBlock(store);
  ASSERT_EQ(e.size(), 200u);
  ASSERT_EQ(g.size(), 1400u);
  // Row 19 starts at 19 * 10 = 190, and g row 160 at 160 * 7 = 1120.
  EXPECT_EQ(e.substr(190), "+0000019\r\n");
  EXPECT_EQ(g.substr(1120, 7), "00160\r\n");

  ParameterStore copy;
  setEBlock(copy, e);
  setGBlock(copy, g);
  EXPECT_EQ(eBlock(copy), e);
  EXPECT_EQ(gBlock(copy), g);
  // Ten bytes hold one row of 7; the remaining 3 are too few for a second and are dropped.
  setGBlock(copy, "1111122333");
  EXPECT_EQ(rowBytes(copy.gRows[0]), "1111122");
  EXPECT_EQ(rowBytes(copy.gRows[1]), std::string(7, '\0'));
}

}  // namespace
}  // namespace kinexa::test
