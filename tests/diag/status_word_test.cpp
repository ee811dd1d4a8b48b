// The status lines of the "Systemstatus" group: texts by model, mode and language.
#include "diag/status_word.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa {
namespace {

using C = ControlId;
using Lines = std::vector<std::pair<ControlId, std::string>>;

// Top to bottom of the group box.
constexpr ControlId kAllLines[] = {C::Label53, C::Label54,  C::Label55,  C::Label56,
                                   C::Label57, C::Label58,  C::Label59,  C::Label60,
                                   C::Label61, C::Label62,  C::Label63,  C::Label64,
                                   C::Label65, C::Label100, C::Label101, C::Label102};

// A text that does not fit its slot has no constructor; one that just fits has.
static_assert(!std::is_constructible_v<StatusTextEntry<4>, const char (&)[5], const char (&)[2]>);
// The same limit for the second text. The array sizes include the terminating zero, so [5] is a
// text of four characters, one too many for a slot of 4.
static_assert(!std::is_constructible_v<StatusTextEntry<4>, const char (&)[2], const char (&)[5]>);
// Three characters and the terminating zero fill the slot exactly. As these checks run at compile
// time, a text that is too long stops the build instead of being cut off.
static_assert(std::is_constructible_v<StatusTextEntry<4>, const char (&)[4], const char (&)[4]>);

// Runs the decoder against a window model without any link traffic. The captions stay between two
// calls of decode on the same object, which the switch tests below rely on.
struct Decoder : test::LinkFixture {
  // The model given here is only a start value; decode sets its own each time.
  Decoder() : LinkFixture(1) {}
  // Sets all four inputs on every call, so a second decode takes over nothing from the first
  // except the captions.
  void decode(int model, int speedMode, int language, int word) {
    k.link.modelCode = model;
    k.live.speedMode = speedMode;
    k.settings.languageIndex = language;
    k.live.statusWord = word;
    decodeStatusWord(k);
  }
  // A reference into the window model, not a copy: it shows the text of the latest decode.
  const std::string& line(ControlId id) const { return window.state(id).caption; }
};

struct Case {
  const char* name;
  int model;
  int speedMode;
  int language;
  int word;
  // Only the lines named here are checked; a case need not list all sixteen. Where \xDF is
  // followed by an "e" the literal is split, since the hex escape would otherwise take in the "e"
  // as well.
  Lines expected;
};

// The words are chosen so that single bits can be traced. For model 7, 0401h has bits 0 and 10
// set: bit 0 gives "Endschalter 1 aktiv" and bit 10 "Freigabeeingang nicht aktiv", while the clear
// bit 1 gives "Endschalter 2 nicht aktiv". A clear bit does not always mean a good state: 0000h
// reads "nicht in Position" for model 1 in positioning, but "keine St\xF6rung" on the line for
// failures.
const Case kCases[] = {
    {"model 1, positioning, 0000h, German",
     1,
     0,
     0,
     0x0000,
     {{C::Label100, "---"},
      {C::Label101, "---"},
      {C::Label102, "---"},
      {C::Label53, "Stellantrieb nicht in Position"},
      {C::Label54, "Stellantrieb steht"},
      {C::Label55, "unterhalb des oberen Grenzwertes"},
      {C::Label56, "oberhalb des unteren Grenzwertes"},
      {C::Label57, "Motor ist in Regelung"},
      {C::Label58, "keine St\xF6rung"},
      {C::Label59, "Verfahrrichtung gleich Anfahrrichtung"},
      {C::Label60, "Versorgungsspannung Endstufe liegt an"},
      {C::Label61, "Stellantrieb fahrbereit"},
      {C::Label62, "Batteriespannung o.k."},
      {C::Label63, "Strombegrenzung nicht aktiv"},
      {C::Label64, "Positionierung nicht aktiv"},
      {C::Label65, "kein Schleppfehler"}}},
    {"model 2, positioning, 0407h, English",
     2,
     0,
     1,
     0x0407,
     {{C::Label100, "Limit switch 1 active"},
      {C::Label101, "Limit switch 2 active"},
      {C::Label102, "Calibration switch active"},
      {C::Label60, "Unblocking switch not active"},
      {C::Label53, "Actuator not in position"}}},
    {"model 7, positioning, bits 0 and 10, German",
     7,
     0,
     0,
     0x0401,
     {{C::Label100, "Endschalter 1 aktiv"},
      {C::Label101, "Endschalter 2 nicht aktiv"},
      {C::Label102, "---"},
      {C::Label60, "Freigabeeingang nicht aktiv"},
      {C::Label62, "---"}}},
    {"model 1, speed, bit 3, English",
     1,
     1,
     1,
     0x0008,
     {{C::Label64, "Target speed"},
      {C::Label53, "Actual speed within tolerance"},
      {C::Label55, "---"},
      {C::Label56, "---"},
      {C::Label59, "---"},
      {C::Label100, "---"},
      {C::Label101, "---"},
      {C::Label102, "---"},
      {C::Label60, "Power amplifier voltage o.k."}}},
    {"model 3, speed, every bit set, English",
     3,
     1,
     1,
     0xFFFF,
     {{C::Label53, "Actual speed within tolerance"},
      {C::Label54, "Actuator is running"},
      {C::Label57, "Motor is released"},
      {C::Label58, "Actuator Error"},
      {C::Label60, "Power amplifier voltage failed"},
      {C::Label61, "Actuator is not ready"},
      {C::Label62, "Battery voltage < 2,6 V"},
      {C::Label63, "Current limit activ"},
      {C::Label64, "Target speed approved"},
      {C::Label65, "Contouring error"}}},
    {"model 2, speed, every bit set, German",
     2,
     1,
     0,
     0xFFFF,
     {{C::Label102, "Kalibrierschalter aktiv"},
      {C::Label53, "Istdrehzahl innerhalb der Toleranz"},
      {C::Label60, "Freigabeeingang nicht aktiv"},
      {C::Label64, "---"}}},
    {"model 4, positioning, every bit set, German",
     4,
     0,
     0,
     0xFFFF,
     {{C::Label54, "Stellantrieb f\xE4hrt"},
      {C::Label55, "Oberer Grenzwert erreicht"},
      {C::Label56, "Unterer Grenzwert erreicht"},
      {C::Label58, "St\xF6rung Stellantrieb"},
      {C::Label59, "Verfahrrichtung ungleich Anfahrrichtung (Schleife)"},
      {C::Label60, "Versorgungsspannung Endstufe fehlt"},
      {C::Label61, "Stellantrieb nicht fahrbereit"},
      {C::Label62, "Batteriespannung < 2,6 V"},
      {C::Label65, "Schleppfehler"}}},
    {"model 5, positioning, 0000h, English",
     5,
     0,
     1,
     0x0000,
     {{C::Label58, "No error"},
      {C::Label59, "Direct"},
      {C::Label61, "Actuator is ready to start"}}},
    {"model 6, speed, 0000h, German",
     6,
     1,
     0,
     0x0000,
     {{C::Label53,
       "Istdrehzahl au\xDF"
       "erhalb der Toleranz"},
      {C::Label64, "Solldrehzahl gesperrt"},
      {C::Label63, "Strombegrenzung nicht aktiv"}}},
    {"model 8, positioning, bit 15 (8000h), English",
     8,
     0,
     1,
     0x8000,
     {{C::Label65, "Contouring error"}, {C::Label62, "---"}, {C::Label100, "---"}}},
    {"model 8, speed, bit 15, German",
     8,
     1,
     0,
     0x8000,
     {{C::Label65, "Schleppfehler"},
      {C::Label53,
       "Istdrehzahl au\xDF"
       "erhalb der Toleranz"}}},
    // A damaged settings file may hold another language index: German.
    {"language index 7 reads German", 1, 0, 7, 0x0010, {{C::Label54, "Stellantrieb f\xE4hrt"}}},
};

TEST(StatusWord, LinesByModelModeAndLanguage) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, so a line that was not written cannot pass with the text of the
    // case before.
    Decoder d;
    d.decode(c.model, c.speedMode, c.language, c.word);
    // EXPECT and not ASSERT: one run reports every wrong line of the case, each with the name of
    // its control.
    for (const auto& [id, text] : c.expected) EXPECT_EQ(d.line(id), text) << d.window.spec(id).name;
  }
}

// The cells without a text for the model and mode show "---", also when an earlier decode
// of another model or mode had written a text there.
TEST(StatusWord, LinesWithoutMeaningShowDashesAfterASwitch) {
  struct Switch {
    const char* name;
    int fromModel, fromSpeed, toModel, toSpeed;
    // The lines that have no text in the target model and mode. For model 2 in speed mode Label102
    // is left out, because it still shows the calibration switch there.
    std::vector<ControlId> dashed;
  };
  const Switch switches[] = {
      {"speed mode, model 2 to 7", 2, 1, 7, 1, {C::Label102, C::Label60, C::Label62, C::Label64}},
      {"speed mode, model 1 to 8", 1, 1, 8, 1, {C::Label102, C::Label60, C::Label62, C::Label64}},
      {"model 7: positioning to speed",
       7,
       0,
       7,
       1,
       {C::Label100, C::Label101, C::Label55, C::Label56, C::Label59, C::Label60, C::Label62,
        C::Label64}},
      {"positioning, model 1 to 8", 1, 0, 8, 0, {C::Label60, C::Label62}},
      {"model 2: positioning to speed", 2, 0, 2, 1, {C::Label100, C::Label101, C::Label64}},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.name);
    // All bits clear and all bits set: a line without meaning must show dashes whatever its bit
    // says.
    for (int word : {0x0000, 0xFFFF}) {
      Decoder d;
      // Leaves the texts of the first model or mode in the window. The same object has to be used
      // for the second decode, or there would be nothing to overwrite.
      d.decode(s.fromModel, s.fromSpeed, 1, word);
      d.decode(s.toModel, s.toSpeed, 1, word);
      for (ControlId id : s.dashed) EXPECT_EQ(d.line(id), "---") << d.window.spec(id).name;
    }
  }
}

// Every line is written for every model and mode, so nothing of an earlier decode (or the
// initial "-----") can stay behind; and the same input always gives the same lines.
TEST(StatusWord, EveryLineWrittenForEveryModelAndMode) {
  // Eight models in two modes, sixteen combinations, each decoded once in a new window and once
  // after a different decode.
  for (int model = 1; model <= 8; ++model) {
    for (int speed = 0; speed <= 1; ++speed) {
      SCOPED_TRACE("model " + std::to_string(model) + (speed ? " speed" : " positioning"));
      Decoder fresh;
      fresh.decode(model, speed, 0, 0x5A5A);
      Decoder switched;
      // The decode before differs in everything but the language: model 2, or 1 when 2 itself is
      // tested, the other mode, and A5A5h, which is 5A5Ah with every bit inverted. For model 2 in
      // positioning this is model 1 in speed mode.
      switched.decode(model == 2 ? 1 : 2, 1 - speed, 0, 0xA5A5);
      switched.decode(model, speed, 0, 0x5A5A);
      for (ControlId id : kAllLines) {
        // Five dashes are the initial caption and three mean "no text for this model", so this
        // check fails only for a line the decoder never wrote.
        EXPECT_NE(fresh.line(id), "-----") << fresh.window.spec(id).name;
        // Any difference here is a text left over from the first decode.
        EXPECT_EQ(switched.line(id), fresh.line(id)) << fresh.window.spec(id).name;
      }
    }
  }
}

// Without an identified drive the lines show "-----", as before the first status word.
TEST(StatusWord, NoModelShowsTheInitialDashes) {
  // No model, and the values just above and below the range 1 to 8; the negative one would be a
  // bad table index.
  for (int model : {0, 9, -1}) {
    Decoder d;
    // Fills the lines with the texts of a valid model first. In a new window they already hold
    // "-----", and the check would pass even if decodeStatusWord did nothing.
    d.decode(2, 0, 0, 0xFFFF);
    // The word still has every bit set, so the dashes must come from the model alone.
    d.decode(model, 0, 0, 0xFFFF);
    for (ControlId id : kAllLines) EXPECT_EQ(d.line(id), "-----") << d.window.spec(id).name;
  }
}

}  // namespace
}  // namespace kinexa
