#include "params/model_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using Ids = std::vector<ControlId>;

std::string nameOf(const WindowModel& w, ControlId id) {
  return w.spec(id).name;
}

// What the model decides about a control, for every control of the window.
struct ControlSnapshot {
  std::vector<bool> enabled;
  std::vector<bool> tabVisible;
  std::vector<int> itemIndex;
};

ControlSnapshot snapshot(const WindowModel& w) {
  ControlSnapshot s;
  for (int i = 0; i < kControlCount; ++i) {
    const ControlState& state = w.state(static_cast<ControlId>(i));
    s.enabled.push_back(state.enabled);
    s.tabVisible.push_back(state.tabVisible);
    s.itemIndex.push_back(state.itemIndex);
  }
  return s;
}

// Names of the controls whose state differs, so a failure says which.
std::vector<std::string> differences(const WindowModel& w, const ControlSnapshot& a,
                                     const ControlSnapshot& b) {
  std::vector<std::string> names;
  for (int i = 0; i < kControlCount; ++i)
    if (a.enabled[i] != b.enabled[i] || a.tabVisible[i] != b.tabVisible[i] ||
        a.itemIndex[i] != b.itemIndex[i])
      names.push_back(nameOf(w, static_cast<ControlId>(i)));
  return names;
}

void expectEnabled(const WindowModel& w, const Ids& on, const Ids& off) {
  for (ControlId id : on) EXPECT_TRUE(w.state(id).enabled) << nameOf(w, id);
  for (ControlId id : off) EXPECT_FALSE(w.state(id).enabled) << nameOf(w, id);
}

void expectTabs(const WindowModel& w, const Ids& shown, const Ids& hidden) {
  for (ControlId id : shown) EXPECT_TRUE(w.state(id).tabVisible) << nameOf(w, id);
  for (ControlId id : hidden) EXPECT_FALSE(w.state(id).tabVisible) << nameOf(w, id);
}

TEST(ModelControls, IdentificationFitsTheWindowToEachModel) {
  const struct {
    int model;
    Ids on;
    Ids off;
    Ids shownTabs;
    Ids hiddenTabs;
  } cases[] = {
      {1,
       {C::Button16, C::Memo28, C::Button17, C::ComboBox7, C::Memo29, C::Button38, C::Button10},
       {C::ComboBox16, C::Memo90, C::Button86, C::ComboBox35, C::Memo152},
       {C::TabSheet11, C::TabSheet12},
       {C::TabSheet14}},
      // Model 2 keeps showing the values of the rows it cannot set.
      {2,
       {C::Button16, C::Memo21, C::ComboBox16, C::Memo28, C::Memo27, C::Memo37, C::Memo29, C::Memo8,
        C::Button13},
       {C::Button17, C::Label32, C::ComboBox6, C::ComboBox7, C::Button11, C::ComboBox4, C::Memo42,
        C::Button38},
       {C::TabSheet11, C::TabSheet12},
       {C::TabSheet14}},
      {3,
       {C::Button16, C::Button17, C::ComboBox7, C::ComboBox17, C::Memo45, C::Button38},
       {C::ComboBox16, C::Memo90, C::Button86, C::ComboBox25},
       {C::TabSheet11, C::TabSheet12},
       {C::TabSheet14}},
      {4,
       {C::Button86, C::ComboBox25, C::ComboBox31, C::Memo90, C::ComboBox6, C::Button11, C::Memo35},
       {C::Button16, C::Memo21, C::Button17, C::Memo28, C::ComboBox7, C::Button28, C::Button38,
        C::ComboBox16},
       {C::TabSheet12},
       {C::TabSheet11, C::TabSheet14}},
      {5,
       {C::Label124, C::Memo8, C::Button21, C::Memo167},
       {C::Button28, C::Memo38, C::Label25, C::ComboBox35},
       {C::TabSheet12},
       {C::TabSheet11, C::TabSheet14}},
      // Model 6: the node address keeps label and value; the whole bus timeout row goes.
      {6,
       {C::Memo21, C::Label25, C::Memo29, C::Button45, C::Button22, C::ComboBox8},
       {C::Button16, C::Memo62, C::Button17, C::Memo63, C::Label32, C::Memo28, C::ComboBox6,
        C::Memo27, C::Button11, C::Button21, C::Memo35, C::Memo90, C::Button38},
       {},
       {C::TabSheet11, C::TabSheet12, C::TabSheet14}},
      {7,
       {C::Memo21, C::Button21, C::Memo25, C::Memo90, C::ComboBox9, C::Button28},
       {C::Button16, C::Button45, C::Memo29, C::Memo43, C::Memo45, C::Memo35, C::ComboBox10},
       {},
       {C::TabSheet11, C::TabSheet12, C::TabSheet14}},
      {8,
       {C::ComboBox35, C::Memo166, C::Button81, C::Memo152, C::Memo154, C::Button86, C::ComboBox25,
        C::ComboBox5, C::Button38, C::Memo29},
       {C::Button16, C::Memo21, C::Memo26, C::Button22, C::ComboBox17, C::Memo80, C::Memo45,
        C::ComboBox16},
       {C::TabSheet11, C::TabSheet12, C::TabSheet14},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    LinkFixture f(c.model);
    ASSERT_TRUE(f.identify());
    expectEnabled(f.window, c.on, c.off);
    expectTabs(f.window, c.shownTabs, c.hiddenTabs);
  }
}

TEST(ModelControls, Model8ServiceConfigurationFollowsTheBusType) {
  const Ids configuration = {C::ComboBox36, C::ComboBox37, C::ComboBox38,
                             C::ComboBox39, C::ComboBox40, C::ComboBox41};
  const Ids labels = {C::Label176, C::Label177, C::Label178, C::Label179, C::Label180, C::Label181};
  const struct {
    const char* bus;
    int enabledRows;  // the first n configuration rows
  } cases[] = {
      {"EPN", 6}, {"EPN 2P", 6}, {"EIP 2P", 5}, {"PROFINET", 0}, {"EPL", 0}, {"epn", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bus);
    LinkFixture f(8);
    f.drive.setBusType(c.bus);
    ASSERT_TRUE(f.identify());
    for (int row = 0; row < 6; ++row) {
      EXPECT_EQ(f.window.state(configuration[row]).enabled, row < c.enabledRows) << row;
      EXPECT_EQ(f.window.state(labels[row]).enabled, row < c.enabledRows) << row;
    }
    EXPECT_TRUE(f.window.state(C::Memo166).enabled);
  }
}

TEST(ModelControls, WithoutAModelOnlyTheResetApplies) {
  LinkFixture f(8);
  f.drive.setBusType("EPN");
  ASSERT_TRUE(f.identify());
  f.k.link.modelCode = 0;
  applyModelControls(f.k);
  expectEnabled(f.window,
                {C::Button16, C::Memo21, C::Button17, C::ComboBox7, C::ComboBox16, C::Memo26,
                 C::ComboBox17, C::Memo45, C::Button38},
                {C::ComboBox35, C::Memo166, C::ComboBox36, C::ComboBox41, C::Button81, C::Button86,
                 C::ComboBox25, C::Label124, C::Memo152});
  expectTabs(f.window, {C::TabSheet11, C::TabSheet12}, {C::TabSheet14});
}

// The same model always gives the same window, whatever came before: applied twice, after
// other models, or after the motion lock disabled the parameter controls.
TEST(ModelControls, ResultDependsOnlyOnTheModelAndBus) {
  for (int model = 0; model <= 8; ++model) {
    SCOPED_TRACE(model);
    LinkFixture f(8);
    f.drive.setBusType("EIP");
    ASSERT_TRUE(f.identify());
    f.k.link.modelCode = model;
    applyModelControls(f.k);
    const ControlSnapshot once = snapshot(f.window);

    applyModelControls(f.k);
    EXPECT_EQ(differences(f.window, once, snapshot(f.window)), std::vector<std::string>{});

    for (int other : {8, 7, 2, 6}) {
      f.k.link.modelCode = other;
      applyModelControls(f.k);
    }
    f.k.link.modelCode = model;
    applyModelControls(f.k);
    EXPECT_EQ(differences(f.window, once, snapshot(f.window)), std::vector<std::string>{});

    for (ControlId id :
         {C::Button41, C::Button42, C::Button28, C::Button16, C::Button10, C::Button45, C::Button38,
          C::Button39, C::ComboBox4, C::ComboBox16, C::ComboBox31, C::ComboBox28, C::ComboBox10})
      f.window.setEnabled(id, false);
    applyModelControls(f.k);
    EXPECT_EQ(differences(f.window, once, snapshot(f.window)), std::vector<std::string>{});
  }
}

TEST(ModelControls, AModel1AfterAModel7ShowsTheJog2OffsetAgain) {
  LinkFixture f(1);
  ASSERT_TRUE(f.identify());
  f.k.link.modelCode = 7;
  applyModelControls(f.k);
  EXPECT_FALSE(f.window.state(C::Memo29).enabled);
  f.k.link.modelCode = 1;
  applyModelControls(f.k);
  EXPECT_TRUE(f.window.state(C::Memo29).enabled);
}

// The notebook's tab index counts shown pages: it follows its page when tabs before it
// come or go, and moves on to a neighbour when its own tab goes.
TEST(ModelControls, ParameterNotebookStaysOnItsPage) {
  const struct {
    int before;
    int shownIndexBefore;
    int after;
    int shownIndexAfter;
    bool pcmHiddenFirst = false;  // identification hides "PCM" before the table applies
  } cases[] = {
      {1, 5, 5, 4},  // Optionen stays Optionen when Visualisierung goes
      {5, 4, 1, 5},  // and when it comes back
      {8, 7, 1, 6},  // PCM goes: the last page, Reglerparameter, is left
      {6, 4, 6, 4},  // Reglerparameter on a model without either optional page
      {1, 5, 6, 4},  // Optionen goes as well: the next page, Reglerparameter
      {1, 2, 8, 2},  // pages before the optional ones keep their index
      {8, 7, 1, 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
    LinkFixture f(c.before);
    ASSERT_TRUE(f.identify());
    f.window.choose(C::PageControl2, c.shownIndexBefore);
    if (c.pcmHiddenFirst) f.window.setTabVisible(C::TabSheet14, false);
    f.k.link.modelCode = c.after;
    applyModelControls(f.k);
    EXPECT_EQ(f.window.state(C::PageControl2).itemIndex, c.shownIndexAfter);
  }
}

}  // namespace
}  // namespace kinexa::test
