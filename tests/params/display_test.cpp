#include "params/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/window_design.h"
#include "params/catalogue.h"
#include "params/params_fixture.h"
#include "params/store.h"
#include "profile/drive_profile.h"

namespace kinexa::test {
namespace {

using C = ControlId;

struct Field {
  int row;
  C control;
};

const Field kEFields[] = {
    {0, C::Memo2},    {1, C::Memo4},    {2, C::Memo5},    {3, C::Memo6},    {4, C::Memo7},
    {5, C::Memo8},    {10, C::Memo96},  {11, C::Memo111}, {12, C::Memo119}, {13, C::Memo127},
    {14, C::Memo135}, {15, C::Memo143}, {16, C::Memo151},
};

// The g-fields every model fills.
const Field kGFields[] = {
    {0, C::Memo9},     {1, C::Memo10},    {2, C::Memo11},    {3, C::Memo12},    {4, C::Memo13},
    {5, C::Memo14},    {7, C::Memo15},    {8, C::Memo16},    {9, C::Memo17},    {10, C::Memo18},
    {11, C::Memo19},   {12, C::Memo48},   {13, C::Memo20},   {14, C::Memo21},   {15, C::Memo22},
    {16, C::Memo23},   {17, C::Memo24},   {18, C::Memo25},   {24, C::Memo26},   {25, C::Memo27},
    {26, C::Memo28},   {28, C::Memo30},   {29, C::Memo31},   {30, C::Memo32},   {31, C::Memo33},
    {32, C::Memo3},    {33, C::Memo34},   {34, C::Memo35},   {36, C::Memo80},   {37, C::Memo81},
    {38, C::Memo82},   {39, C::Memo36},   {40, C::Memo37},   {41, C::Memo38},   {42, C::Memo39},
    {43, C::Memo40},   {61, C::Memo166},  {70, C::Memo155},  {71, C::Memo156},  {80, C::Memo157},
    {81, C::Memo158},  {82, C::Memo159},  {100, C::Memo97},  {101, C::Memo110}, {102, C::Memo118},
    {103, C::Memo126}, {104, C::Memo134}, {105, C::Memo142}, {106, C::Memo150}, {120, C::Memo98},
    {121, C::Memo109}, {122, C::Memo117}, {123, C::Memo125}, {124, C::Memo133}, {125, C::Memo141},
    {126, C::Memo149}, {140, C::Memo99},  {141, C::Memo108}, {142, C::Memo116}, {143, C::Memo124},
    {144, C::Memo132}, {145, C::Memo140}, {146, C::Memo148}, {160, C::Memo165},
};

// The lists every model selects from the row's value (ComboBox5 depends on the model).
const Field kGLists[] = {
    {15, C::ComboBox9},  {16, C::ComboBox8},   {25, C::ComboBox6},  {28, C::ComboBox14},
    {30, C::ComboBox11}, {31, C::ComboBox3},   {32, C::ComboBox4},  {33, C::ComboBox13},
    {36, C::ComboBox17}, {37, C::ComboBox18},  {38, C::ComboBox19}, {39, C::ComboBox10},
    {40, C::ComboBox7},  {42, C::ComboBox15},  {43, C::ComboBox12}, {46, C::ComboBox25},
    {48, C::ComboBox26}, {49, C::ComboBox27},  {50, C::ComboBox28}, {51, C::ComboBox29},
    {52, C::ComboBox30}, {160, C::ComboBox35},
};

const C kBitLists[] = {C::ComboBox31, C::ComboBox32, C::ComboBox33, C::ComboBox34, C::ComboBox36,
                       C::ComboBox37, C::ComboBox38, C::ComboBox39, C::ComboBox40, C::ComboBox41};

// Where the rows that differ by model go; -1: the control is left alone.
struct ModelRows {
  int model;
  int memo29;
  int memo41;  // also the row of ComboBox5
  int memo167;
};

const ModelRows kModelRows[] = {
    {0, 27, 44, -1}, {1, 27, 44, -1}, {2, 27, 44, -1}, {3, 27, 44, -1}, {4, 27, -1, 44},
    {5, 27, -1, 44}, {6, 26, 44, -1}, {7, 27, 44, -1}, {8, 27, 35, 44},
};

// Every row holds its own number ("E0000003", "G0025"), so a field shows which row it took.
void numberEveryRow(ParameterStore& store) {
  char text[16];
  for (int n = 0; n < kERows; ++n) {
    std::snprintf(text, sizeof text, "E%07d\r\n", n);
    setRow(store.eRows[n], text);
  }
  for (int n = 0; n < kGRows; ++n) {
    std::snprintf(text, sizeof text, "G%04d\r\n", n);
    setRow(store.gRows[n], text);
  }
}

void showBoth(LinkFixture& f) {
  showEParameters(f.k);
  showGParameters(f.k);
}

std::string gText(LinkFixture& f, int row) {
  return rowText(f.k.params, Family::G, row);
}

// Fields and lists hold something else before, so each test sees what the display wrote.
void scribble(LinkFixture& f) {
  for (const Field& field : kEFields) f.window.setCaption(field.control, "x");
  for (const Field& field : kGFields) f.window.setCaption(field.control, "x");
  for (C memo : {C::Memo29, C::Memo41, C::Memo167}) f.window.setCaption(memo, "x");
  for (const Field& list : kGLists) f.window.setItemIndex(list.control, 1);
  for (C list : kBitLists) f.window.setItemIndex(list, 1);
  f.window.setItemIndex(C::ComboBox5, 1);
  f.window.setCaption(C::Label68, "mm");
}

TEST(ParameterDisplay, ANeverFilledStoreShowsEmptyFieldsAndFirstItems) {
  for (const ModelRows& m : kModelRows) {
    SCOPED_TRACE(m.model);
    LinkFixture f(1);
    f.k.link.modelCode = m.model;
    scribble(f);
    showBoth(f);
    for (const Field& field : kEFields) EXPECT_EQ(f.window.state(field.control).caption, "");
    for (const Field& field : kGFields) EXPECT_EQ(f.window.state(field.control).caption, "");
    for (const Field& list : kGLists) EXPECT_EQ(f.window.state(list.control).itemIndex, 0);
    for (C list : kBitLists) EXPECT_EQ(f.window.state(list).itemIndex, 0);
    EXPECT_EQ(f.window.state(C::Memo29).caption, "");
    EXPECT_EQ(f.window.state(C::Memo41).caption, m.memo41 < 0 ? "x" : "");
    EXPECT_EQ(f.window.state(C::ComboBox5).itemIndex, m.memo41 < 0 ? 1 : 0);
    EXPECT_EQ(f.window.state(C::Memo167).caption, m.memo167 < 0 ? "x" : "");
    EXPECT_EQ(f.window.state(C::Label68).caption, "Inkr.");
    // Only the window changes: nothing for the drive, no write asked for.
    EXPECT_TRUE(f.drive.commandTexts().empty());
    EXPECT_EQ(f.k.link.pendingRequest, kNoRequest);
    EXPECT_EQ(commandText(f.k), "");
  }
}

TEST(ParameterDisplay, EveryFieldShowsTheValueTextOfItsRow) {
  for (const ModelRows& m : kModelRows) {
    SCOPED_TRACE(m.model);
    LinkFixture f(1);
    f.k.link.modelCode = m.model;
    char text[16];
    numberEveryRow(f.k.params);
    scribble(f);
    showBoth(f);
    for (const Field& field : kEFields) {
      std::snprintf(text, sizeof text, "E%07d", field.row);
      EXPECT_EQ(f.window.state(field.control).caption, text);
    }
    for (const Field& field : kGFields) {
      std::snprintf(text, sizeof text, "G%04d", field.row);
      EXPECT_EQ(f.window.state(field.control).caption, text);
    }
    EXPECT_EQ(f.window.state(C::Memo29).caption, gText(f, m.memo29));
    EXPECT_EQ(f.window.state(C::Memo41).caption, m.memo41 < 0 ? "x" : gText(f, m.memo41));
    EXPECT_EQ(f.window.state(C::Memo167).caption, m.memo167 < 0 ? "x" : gText(f, m.memo167));
  }
}

// Whether the model reads row n as a diagnostic value (model 7's "g19"): the diagnosis page
// shows it from the poll, under the same label, not from the parameter rows.
bool readAsDiagnosticValue(int model, int n) {
  const std::string command = parameterCommand(model, 'g', n);
  for (const DiagnosticRead& read : driveProfile(model).diagnosticReads)
    if (read.read.command != nullptr && command == read.read.command) return true;
  return false;
}

// The field of a parameter, found without the display's own tables: the window design puts
// a parameter's label and its read-only value field side by side in one row of a page, and
// the catalogue names the parameter with that label.
std::vector<Field> labelledFields(Family family, int model) {
  std::vector<Field> fields;
  const auto design = windowDesign();
  for (int n = 0; n < (family == Family::E ? kERows : kGRows); ++n) {
    const CatalogueEntry* entry = findCatalogueEntry(family, n, model);
    if (entry == nullptr || entry->last != entry->first || *entry->german == '\0') continue;
    if (family == Family::G && readAsDiagnosticValue(model, n)) continue;
    for (const ControlSpec& label : design) {
      if (label.kind != ControlKind::Label || std::string(label.caption) != entry->german) continue;
      // The nearest read-only field to the right whose height spans the label's middle.
      const ControlSpec* nearest = nullptr;
      const int middle = label.geometry.top + label.geometry.height / 2;
      for (const ControlSpec& value : design) {
        if (value.kind == ControlKind::Memo && value.look.readOnly &&
            value.parent == label.parent && value.geometry.top <= middle &&
            middle < value.geometry.top + value.geometry.height &&
            value.geometry.left > label.geometry.left &&
            (nearest == nullptr || value.geometry.left < nearest->geometry.left))
          nearest = &value;
      }
      if (nearest != nullptr) fields.push_back({n, nearest->id});
    }
  }
  return fields;
}

TEST(ParameterDisplay, EachParameterShowsInTheFieldBesideItsLabel) {
  for (int model = 1; model <= 8; ++model) {
    SCOPED_TRACE(modelName(model));
    LinkFixture f(model);
    f.k.link.modelCode = model;
    char text[16];
    numberEveryRow(f.k.params);
    showBoth(f);
    int checked = 0;
    for (Family family : {Family::E, Family::G}) {
      for (const Field& field : labelledFields(family, model)) {
        std::snprintf(text, sizeof text, family == Family::E ? "E%07d" : "G%04d", field.row);
        EXPECT_EQ(f.window.state(field.control).caption, text)
            << (family == Family::E ? "e" : "g") << field.row << " in "
            << f.window.spec(field.control).name;
        ++checked;
      }
    }
    // Most of the model's parameters have a labelled field; a lost match would hide here.
    EXPECT_GE(checked, 10);
  }
}

// One row at a time holds 1, every other row 0: only its own list moves to item 1.
TEST(ParameterDisplay, EveryListSelectsTheItemOfItsRow) {
  for (const ModelRows& m : kModelRows) {
    SCOPED_TRACE(m.model);
    std::vector<Field> lists(std::begin(kGLists), std::end(kGLists));
    if (m.memo41 >= 0) lists.push_back({m.memo41, C::ComboBox5});
    for (const Field& one : lists) {
      SCOPED_TRACE(one.row);
      LinkFixture f(1);
      f.k.link.modelCode = m.model;
      for (auto& row : f.k.params.gRows) setRow(row, "00000\r\n");
      setRow(f.k.params.gRows[one.row], "00001\r\n");
      showGParameters(f.k);
      for (const Field& list : lists) {
        EXPECT_EQ(f.window.state(list.control).itemIndex, list.control == one.control ? 1 : 0)
            << f.window.spec(list.control).name;
      }
    }
  }
}

TEST(ParameterDisplay, BitFieldsAndTheOutputPolarity) {
  struct Case {
    int row;
    const char* text;
    std::vector<C> lists;
    std::vector<int> items;
  };
  const std::vector<C> inputs = {C::ComboBox31, C::ComboBox32, C::ComboBox33, C::ComboBox34};
  const std::vector<C> services = {C::ComboBox36, C::ComboBox37, C::ComboBox38,
                                   C::ComboBox39, C::ComboBox40, C::ComboBox41};
  const Case cases[] = {
      // Bit k set: input k+1 is low active.
      {54, "00005", inputs, {1, 0, 1, 0}},
      {54, "00015", inputs, {1, 1, 1, 1}},
      {54, "?ERR ", inputs, {0, 0, 0, 0}},
      // Only the fourth and fifth characters count.
      {54, "12302", inputs, {0, 1, 0, 0}},
      {61, "00063", services, {1, 1, 1, 1, 1, 1}},
      {61, "00010", services, {0, 1, 0, 1, 0, 0}},
      {61, "00128", services, {0, 0, 1, 1, 1, 0}},
      // The output polarity follows the last digit, also where the value is no item.
      {48, "00011", {C::ComboBox26}, {1}},
      {48, "00010", {C::ComboBox26}, {0}},
      {48, "00001", {C::ComboBox26}, {1}},
      {48, "00002", {C::ComboBox26}, {-1}},
      {48, "?ERR ", {C::ComboBox26}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " " << c.text);
    LinkFixture f(8);
    f.k.link.modelCode = 8;
    scribble(f);
    setRow(f.k.params.gRows[c.row], std::string(c.text) + "\r\n");
    showGParameters(f.k);
    for (std::size_t i = 0; i < c.lists.size(); ++i)
      EXPECT_EQ(f.window.state(c.lists[i]).itemIndex, c.items[i]) << i;
    if (c.row == 61) {
      EXPECT_EQ(f.window.state(C::Memo166).caption, c.text);
    }
  }
}

TEST(ParameterDisplay, UnitLabelAndPositionDecimals) {
  struct Case {
    const char* row13;
    const char* row32;
    const char* unit;
    int decimals;
  };
  const Case cases[] = {
      {"00000", "00003", "Inkr.", 3},
      {"00001", "00000", "mm", 0},
      {"00250", "00004", "mm", 4},
      {"-0001", "00009", "mm", 9},  // passed on as it is
      {"?ERR ", "?ERR ", "Inkr.", ' ' - '0'},
      {"", "", "Inkr.", -'0'},  // never filled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row13 << " / " << c.row32);
    LinkFixture f(1);
    f.k.link.modelCode = 1;
    scribble(f);
    setRow(f.k.params.gRows[13], c.row13);
    setRow(f.k.params.gRows[32], c.row32);
    showGParameters(f.k);
    EXPECT_EQ(f.window.state(C::Label68).caption, c.unit);
    EXPECT_EQ(f.k.params.positionDecimals, c.decimals);
  }
}

// A value that is no index of its list leaves the list without a selection; the field
// beside it still shows the text.
TEST(ParameterDisplay, AValueOutsideItsListSelectsNothing) {
  struct Case {
    int row;
    const char* text;
    C field;
    C list;
    int item;
  };
  const Case cases[] = {
      {16, "00002", C::Memo23, C::ComboBox8, 2},  {16, "00003", C::Memo23, C::ComboBox8, -1},
      {16, "99999", C::Memo23, C::ComboBox8, -1}, {16, "-0002", C::Memo23, C::ComboBox8, -1},
      {16, "-0001", C::Memo23, C::ComboBox8, -1}, {16, "1#~*0", C::Memo23, C::ComboBox8, 1},
      {16, " ?   ", C::Memo23, C::ComboBox8, 0},  {160, "00012", C::Memo165, C::ComboBox35, -1},
      {44, "00002", C::Memo41, C::ComboBox5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " " << c.text);
    LinkFixture f(1);
    f.k.link.modelCode = 1;
    scribble(f);
    setRow(f.k.params.gRows[c.row], c.text);
    showGParameters(f.k);
    EXPECT_EQ(f.window.state(c.field).caption, c.text);
    EXPECT_EQ(f.window.state(c.list).itemIndex, c.item);
  }
}

}  // namespace
}  // namespace kinexa::test
