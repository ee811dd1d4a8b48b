/*
 * Checks the table of German and English texts, and the language switch that writes them into the
 * window. The table tests read entries directly, slot by slot. The switch tests start an
 * AppFixture and either choose an item in ComboBox1 or set languageIndex and call applyLanguage,
 * then compare captions, items and selections. Selections come from the rows in k.params.gRows and
 * list lengths from link.modelCode, so a test that changes these directly must call applyLanguage
 * before it looks at the window.
 */
#include "app/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using T = TextEntry;

// What the operator sees of one control.
struct Shown {
  std::string caption;
  std::vector<std::string> items;
  int itemIndex;
  // Compares all three members, so a control with the right texts but a lost selection still
  // counts as different.
  bool operator==(const Shown&) const = default;
};

std::vector<Shown> snapshot(const WindowModel& w) {
  std::vector<Shown> shown;
  // Walks the control ids in order, so position i in every snapshot stands for the same control
  // and two snapshots can be compared element by element.
  for (int i = 0; i < kControlCount; ++i) {
    const ControlState& s = w.state(static_cast<ControlId>(i));
    shown.push_back({s.caption, s.items, s.itemIndex});
  }
  return shown;
}

// Expects b to be at least as long as a; two results of snapshot always hold kControlCount
// elements each.
int differingControls(const std::vector<Shown>& a, const std::vector<Shown>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += a[i] == b[i] ? 0 : 1;
  return count;
}

void setGRow(Kinexa& k, int row, const char* text) {
  // Clearing the row first keeps characters of a longer earlier text from remaining behind a
  // shorter one. The copy omits the terminator, and the text must fit into the row.
  k.params.gRows[row] = {};
  std::memcpy(k.params.gRows[row].data(), text, std::strlen(text));
}

const std::string& item(const WindowModel& w, ControlId list, int index) {
  // The checked access throws for an index outside the list, so a list that is too short fails the
  // test and is not read past its end.
  return w.state(list).items.at(index);
}

TEST(TextTable, EntriesHoldTheirBytesInTwoNulPaddedSlots) {
  struct Case {
    TextEntry entry;
    int width;
    const char* german;
    const char* english;
  };
  // The German texts are single-byte Latin-1. Some literals are split after an escape because a
  // hex escape takes in every hex digit that follows: without the split, the "c" in "cksetzen"
  // would become part of "\xFC".
  const Case cases[] = {
      {T::Label79, 10, "V [UpM]", "V [rpm]"},
      {T::PrintButton, 20, "   Drucken", "   Print"},
      {T::Label22, 30, "\xFC-Z\xE4hler", "Ratio num."},
      {T::Button33, 30,
       "St\xF6rung zur\xFC"
       "cksetzen",
       "Reset failure"},
      {T::ComboBox25Item2, 30, "In  Position", "In position"},
      {T::Button43, 40, "St\xF6rungsspeicher in Datei schreiben", "Write failure memory into file"},
      {T::Label168, 50,
       "\xDC"
       "berlast",
       "Overload"},
      {T::OverwriteMotorParameters, 50,
       " Motorparameter \xFC"
       "berschreiben ? ",
       " Overwrite motor parameters ? "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    ASSERT_EQ(textWidth(c.entry), c.width);
    // Builds the whole entry as NULs and lays both texts over it. For width 10 that is 20 bytes,
    // with "V [UpM]" at 0 to 6 and "V [rpm]" at 10 to 16.
    std::string expected(2 * c.width, '\0');
    expected.replace(0, std::strlen(c.german), c.german);
    expected.replace(c.width, std::strlen(c.english), c.english);
    const std::span<const char> slots = textSlots(c.entry);
    // Comparing by length covers the padding too, which the C string checks below cannot see
    // because they stop at the first NUL.
    EXPECT_EQ(std::string(slots.begin(), slots.end()), expected);
    EXPECT_STREQ(tableText(c.entry, 0), c.german);
    EXPECT_STREQ(tableText(c.entry, 1), c.english);
  }
}

TEST(TextTable, EverySlotIsATextPaddedWithNulToItsEnd) {
  for (int i = 0; i < kTextEntryCount; ++i) {
    const TextEntry entry = static_cast<TextEntry>(i);
    const int width = textWidth(entry);
    const std::span<const char> slots = textSlots(entry);
    ASSERT_EQ(slots.size(), 2u * width) << i;
    for (int column = 0; column < 2; ++column) {
      const std::span<const char> slot = slots.subspan(column * width, width);
      const std::size_t length = std::strlen(slot.data());
      EXPECT_GT(length, 0u) << i;
      // A length equal to the width or more means the text has no terminator of its own and strlen
      // ran on into the following bytes.
      ASSERT_LT(length, static_cast<std::size_t>(width)) << i;
      for (std::size_t b = length; b < slot.size(); ++b) EXPECT_EQ(slot[b], '\0') << i;
      // This compares addresses, not characters: tableText has to return a pointer into the table
      // itself.
      EXPECT_EQ(tableText(entry, column), slot.data()) << i;
    }
  }
}

TEST(TextTable, AnIndexOtherThanOneReadsTheGermanSlot) {
  // Covers a negative index, the first one past the two columns and a very large one. Equal
  // pointers show that the German slot itself is used.
  for (int index : {-1, 2, 7, 1 << 30})
    EXPECT_EQ(tableText(T::TabSheet4, index), tableText(T::TabSheet4, 0)) << index;
}

TEST(LanguageSwitch, WindowOpensInGermanWithTheListsOfTheOtherModelsAtItemZero) {
  AppFixture f(freshFolder("texts"));
  f.start();
  const WindowModel& w = f.window;
  EXPECT_EQ(w.state(C::TabSheet4).caption, " Zyklusparameter ");
  EXPECT_EQ(w.state(C::Button51).caption, "Terminal starten");
  EXPECT_EQ(w.state(C::ComboBox1).items, (std::vector<std::string>{"Deutsch", "Englisch"}));
  EXPECT_EQ(w.state(C::ComboBox1).itemIndex, 0);
  EXPECT_EQ(w.state(C::ComboBox27).items.size(), 12u);
  EXPECT_EQ(item(w, C::ComboBox27, 0), "Keine Funktion");
  // The caption of a list follows its selected item, so a wrong selection also shows up as a wrong
  // caption.
  EXPECT_EQ(w.state(C::ComboBox27).caption, "Keine Funktion");
  // An index of -1 would leave a list blank, so each of these must begin on its first item.
  for (C list :
       {C::ComboBox5,  C::ComboBox8,  C::ComboBox9,  C::ComboBox10, C::ComboBox12, C::ComboBox13,
        C::ComboBox14, C::ComboBox15, C::ComboBox17, C::ComboBox18, C::ComboBox19, C::ComboBox25,
        C::ComboBox26, C::ComboBox27, C::ComboBox28, C::ComboBox29, C::ComboBox30, C::ComboBox31,
        C::ComboBox32, C::ComboBox33, C::ComboBox34, C::ComboBox35})
    EXPECT_EQ(w.state(list).itemIndex, 0) << w.spec(list).name;
}

TEST(LanguageSwitch, ChoosingEnglischSwitchesTheWholeWindowAtOnce) {
  AppFixture f(freshFolder("texts"));
  f.start();
  const WindowModel& w = f.window;
  const std::vector<Shown> german = snapshot(w);
  // The choice alone must trigger the switch; applyLanguage is deliberately not called here.
  f.window.choose(C::ComboBox1, 1);
  EXPECT_EQ(f.k.settings.languageIndex, 1);
  // One control of every step of the switch.
  struct Case {
    ControlId control;
    const char* english;
  };
  // The captions are compared character by character, with their spelling and outer spaces, so a
  // change to a table text needs the same change here.
  const Case cases[] = {
      {C::TabSheet6, " Settings "},
      {C::Label52, "New target value"},
      {C::CheckBox2, "Compress diagram"},
      {C::Button43, "Write failure memory into file"},
      {C::Button38, "Set display parameters to basic state"},
      {C::Label71, "LED1 grn."},
      {C::Label28, "Loop lenght"},
      {C::BitBtn4, "   Print"},
      {C::Label79, "V [rpm]"},
      {C::Label113, "Delay 5"},
      {C::Label131, "Polarity"},
      {C::TabSheet13, " Controler parameters "},
      {C::Label173, "Continous currend"},
      {C::Label181, "Configuration PNIO diagnostic alarms"},
      {C::Label165, "PCM deceleration"},
      {C::Button51, "Start terminal"},
      {C::ComboBox34, "High active"},
  };
  for (const Case& c : cases) EXPECT_EQ(w.state(c.control).caption, c.english) << c.english;
  EXPECT_EQ(w.state(C::RadioGroup3).items, (std::vector<std::string>{"cw (+)", "ccw (-)"}));
  EXPECT_EQ(w.state(C::ComboBox1).items, (std::vector<std::string>{"German", "English"}));
  // The items of the language list are themselves replaced during the switch, and the selection
  // that started it has to survive that.
  EXPECT_EQ(w.state(C::ComboBox1).itemIndex, 1);
  EXPECT_EQ(item(w, C::ComboBox9, 1), "1 = Delay");
  EXPECT_EQ(item(w, C::ComboBox35, 8), "Overload");
  // The language-neutral lists keep their design items, degree signs included.
  EXPECT_EQ(w.state(C::ComboBox11).items, (std::vector<std::string>{"0 = 0\xB0", "1 = 180\xB0"}));
  // A lower bound for the whole window, to catch a switch that skips a large group of controls not
  // sampled above.
  EXPECT_GT(differingControls(german, snapshot(w)), 150);
}

TEST(LanguageSwitch, EnglishAndBackRestoresEveryTextItemAndSelection) {
  AppFixture f(freshFolder("texts"));
  f.start();
  // A model-8 drive with selections other than item 0.
  f.k.link.modelCode = 8;
  setGRow(f.k, 43, "00009");
  setGRow(f.k, 46, "00005");
  setGRow(f.k, 50, "00015");
  setGRow(f.k, 54, "00010");
  setGRow(f.k, 160, "00007");
  setGRow(f.k, 35, "00001");
  // The rows were written straight into the store, so the window shows them only after this call.
  applyLanguage(f.k);
  const std::vector<Shown> german = snapshot(f.window);
  f.window.choose(C::ComboBox1, 1);
  const std::vector<Shown> english = snapshot(f.window);
  EXPECT_EQ(f.window.state(C::ComboBox12).caption, "9 = Act. cont. error");
  f.window.choose(C::ComboBox1, 0);
  EXPECT_EQ(snapshot(f.window), german);
  EXPECT_EQ(f.window.state(C::ComboBox12).caption, "9 = Akt. Kont. Fehler");
  EXPECT_EQ(f.window.state(C::ComboBox25).caption, "Stillstand");
  f.window.choose(C::ComboBox1, 1);
  // The second switch to English must give the same window as the first, so repeated switching
  // accumulates no change.
  EXPECT_EQ(snapshot(f.window), english);
}

TEST(LanguageSwitch, ADamagedLanguageIndexShowsTheGermanWindow) {
  AppFixture f(freshFolder("texts"));
  f.start();
  const std::vector<Shown> german = snapshot(f.window);
  // Starting from English makes the check meaningful: the German window can only appear if the
  // index 7 really causes a rewrite. The snapshot also includes ComboBox1, so its selection must
  // return to item 0.
  f.window.choose(C::ComboBox1, 1);
  f.k.settings.languageIndex = 7;
  applyLanguage(f.k);
  EXPECT_EQ(snapshot(f.window), german);
}

TEST(LanguageSwitch, TheTerminalButtonNamesWhatItDoes) {
  AppFixture f(freshFolder("texts"));
  f.start();
  struct Case {
    int terminalMode;
    int language;
    const char* caption;
  };
  // Mode 0 offers to start the terminal; 1 and 12 both offer to stop it, so the caption does not
  // depend on the value being exactly 1.
  const Case cases[] = {{0, 0, "Terminal starten"},
                        {0, 1, "Start terminal"},
                        {12, 0, "Terminal beenden"},
                        {1, 1, "Stop terminal"}};
  for (const Case& c : cases) {
    f.k.link.terminalMode = c.terminalMode;
    f.k.settings.languageIndex = c.language;
    applyLanguage(f.k);
    EXPECT_EQ(f.window.state(C::Button51).caption, c.caption);
  }
}

TEST(LanguageSwitch, ListLengthsFollowTheModel) {
  struct Case {
    int model;
    std::size_t display, output, inputs;
  };
  const Case cases[] = {{0, 8, 4, 12}, {1, 8, 4, 12}, {4, 8, 4, 12}, {7, 8, 4, 12}, {8, 10, 6, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    AppFixture f(freshFolder("texts"));
    f.start();
    f.k.link.modelCode = c.model;
    applyLanguage(f.k);
    const WindowModel& w = f.window;
    EXPECT_EQ(w.state(C::ComboBox12).items.size(), c.display);
    EXPECT_EQ(w.state(C::ComboBox25).items.size(), c.output);
    for (C list : {C::ComboBox27, C::ComboBox28, C::ComboBox29, C::ComboBox30})
      EXPECT_EQ(w.state(list).items.size(), c.inputs);
    // Model 8 does not merely append entries: item 2 of this list has a different text as well.
    EXPECT_EQ(item(w, C::ComboBox12, 2), c.model == 8 ? "2 = V.Endst.temp." : "2 = U Steuerung");
    // Item 11 ends the twelve-entry list and keeps its text in the list of sixteen, where the
    // extra entries follow it.
    EXPECT_EQ(item(w, C::ComboBox27, 11), "PCM Mode 3");
  }
}

TEST(LanguageSwitch, SelectionsComeFromTheStore) {
  struct Case {
    int model;
    int row;
    const char* text;
    ControlId list;
    int index;
  };
  // Most rows hold an item index, and one outside the list gives -1: "00008" is too much for the
  // eight display items of model 1. Rows 48 and 54 are decimal numbers read bit by bit. In row 54,
  // 12 is binary 1100, so ComboBox31 and ComboBox32 show 0 while ComboBox33 and ComboBox34 show 1.
  // In row 48, bit 0 decides: 11 selects item 1 and 10 selects item 0.
  const Case cases[] = {
      {1, 16, "00002", C::ComboBox8, 2},    {1, 15, "00001", C::ComboBox9, 1},
      {1, 39, "00001", C::ComboBox10, 1},   {1, 28, "00001", C::ComboBox14, 1},
      {1, 42, "00001", C::ComboBox15, 1},   {1, 43, "00007", C::ComboBox12, 7},
      {1, 43, "00008", C::ComboBox12, -1},  // beyond the standard list
      {8, 43, "00009", C::ComboBox12, 9},   {1, 33, "00002", C::ComboBox13, 2},
      {1, 36, "00001", C::ComboBox17, 1},   {1, 37, "00001", C::ComboBox18, 1},
      {1, 38, "00001", C::ComboBox19, 1},   {1, 44, "00001", C::ComboBox5, 1},
      {8, 44, "00001", C::ComboBox5, 0},  // model 8 keeps it in row 35
      {8, 35, "00001", C::ComboBox5, 1},    {4, 46, "00003", C::ComboBox25, 3},
      {4, 46, "00004", C::ComboBox25, -1},  {8, 46, "00005", C::ComboBox25, 5},
      {4, 49, "00011", C::ComboBox27, 11},  {4, 52, "00012", C::ComboBox30, -1},
      {8, 52, "00015", C::ComboBox30, 15},  {8, 160, "00008", C::ComboBox35, 8},
      {8, 160, "00009", C::ComboBox35, -1}, {8, 160, "-0001", C::ComboBox35, -1},
      {8, 160, "?0008", C::ComboBox35, 0},  // an error reply counts as 0
      {4, 48, "00001", C::ComboBox26, 1},   {4, 48, "00011", C::ComboBox26, 1},
      {4, 48, "00010", C::ComboBox26, 0},   {4, 54, "00001", C::ComboBox31, 1},
      {4, 54, "00001", C::ComboBox32, 0},   {4, 54, "00012", C::ComboBox31, 0},
      {4, 54, "00012", C::ComboBox32, 0},   {4, 54, "00012", C::ComboBox33, 1},
      {4, 54, "00012", C::ComboBox34, 1},   {4, 54, "00008", C::ComboBox34, 1},
  };
  AppFixture f(freshFolder("texts"));
  f.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(f.window.spec(c.list).name) + ", model " + std::to_string(c.model) +
                 ", row " + std::to_string(c.row) + " " + c.text);
    // Without this reset a row set by an earlier case could decide the result, for example row 35
    // in a case that tests row 44.
    f.k.params = {};
    f.k.link.modelCode = c.model;
    setGRow(f.k, c.row, c.text);
    // Checks each selection in both languages and ends in German, so the next case begins from the
    // same language.
    for (int language : {1, 0}) {
      f.k.settings.languageIndex = language;
      applyLanguage(f.k);
      const ControlState& list = f.window.state(c.list);
      EXPECT_EQ(list.itemIndex, c.index);
      EXPECT_EQ(list.caption, c.index >= 0 ? list.items.at(c.index) : std::string());
    }
  }
}

TEST(LanguageSwitch, SendsNothingToTheDrive) {
  AppFixture f(freshFolder("texts"));
  f.start();
  for (int tick = 0; tick < 400 && f.k.link.modelCode == 0; ++tick) runTicks(f.k, 1);
  // The loop above also ends after 400 ticks without an answer, so this confirms that the drive
  // was identified.
  ASSERT_EQ(f.k.link.modelCode, 1);
  ASSERT_EQ(f.k.port.portOpen, 1);
  // Nonzero rows make the switch set selections of its own; if these were handled like an
  // operator's choice, commands would appear in the log.
  setGRow(f.k, 16, "00002");
  setGRow(f.k, 54, "00015");
  f.drive.clearLog();
  // A copy taken before the switch. No ticks run from here on, so polling cannot account for any
  // difference found below.
  const LinkState link = f.k.link;
  const auto commandBuffer = f.k.exchange.commandBuffer;
  f.window.choose(C::ComboBox1, 1);
  f.window.choose(C::ComboBox1, 0);
  EXPECT_TRUE(f.drive.commandLog().empty());
  EXPECT_EQ(f.k.link.pendingRequest, link.pendingRequest);
  EXPECT_EQ(f.k.link.linkPhase, link.linkPhase);
  EXPECT_EQ(f.k.exchange.commandBuffer, commandBuffer);
  // Shows that the stored row did reach the list, so the empty command log is not due to a switch
  // that did nothing.
  EXPECT_EQ(f.window.state(C::ComboBox8).itemIndex, 2);
}

}  // namespace
}  // namespace kinexa::test
