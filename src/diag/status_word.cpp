/*
 * Turns the drive's status word into sixteen captions by walking a constant table that gives each
 * line its label, its bit and the texts for the models that use it. The text pairs are stored once
 * and referred to by pointer, so both operating modes can share an entry and pairs of different
 * slot widths fit in one table. Decoding picks the mode's cells, then the cell that lists the
 * model, then the set or clear text, then the language. Reading the lines back takes the captions
 * from the window and decodes nothing, so it returns what was last written there.
 */
#include "diag/status_word.h"

#include <initializer_list>

#include "state/kinexa.h"

namespace kinexa {
namespace {

using C = ControlId;

// Positioning set, bits 0 to 15 (bit 10 in two variants). German first, then English.
constexpr StatusTextPair<50> kPos0 = {{"Endschalter 1 aktiv", "Limit switch 1 active"},
                                      {"Endschalter 1 nicht aktiv", "Limit switch 1 not active"}};
constexpr StatusTextPair<50> kPos1 = {{"Endschalter 2 aktiv", "Limit switch 2 active"},
                                      {"Endschalter 2 nicht aktiv", "Limit switch 2 not active"}};
constexpr StatusTextPair<50> kPos2 = {
    {"Kalibrierschalter aktiv", "Calibration switch active"},
    {"Kalibrierschalter nicht aktiv", "Calibration switch not active"}};
constexpr StatusTextPair<50> kPos3 = {
    {"Stellantrieb in Position", "Actuator in position"},
    {"Stellantrieb nicht in Position", "Actuator not in position"}};
constexpr StatusTextPair<50> kPos4 = {{"Stellantrieb f\xE4hrt", "Actuator is running"},
                                      {"Stellantrieb steht", "Actuator stopped"}};
constexpr StatusTextPair<50> kPos5 = {{"Oberer Grenzwert erreicht", "Upper limit reached"},
                                      {"unterhalb des oberen Grenzwertes", "Under upper limit"}};
constexpr StatusTextPair<50> kPos6 = {{"Unterer Grenzwert erreicht", "Lower limit reached"},
                                      {"oberhalb des unteren Grenzwertes", "Over lower limit"}};
constexpr StatusTextPair<50> kPos7 = {{"Motor ist freigeschaltet", "Motor is released"},
                                      {"Motor ist in Regelung", "Motor is in control"}};
constexpr StatusTextPair<50> kPos8 = {{"St\xF6rung Stellantrieb", "Actuator error"},
                                      {"keine St\xF6rung", "No error"}};
// The longer German text has 50 characters and needs a 51st byte for its terminating zero, so this
// pair has 60-byte slots where the others have 50.
constexpr StatusTextPair<60> kPos9 = {
    {"Verfahrrichtung ungleich Anfahrrichtung (Schleife)", "Loop"},
    {"Verfahrrichtung gleich Anfahrrichtung", "Direct"}};
// A set bit means the voltage is missing, so the set entry holds the failure text.
constexpr StatusTextPair<50> kPos10Supply = {
    {"Versorgungsspannung Endstufe fehlt", "Power amplifier voltage failed"},
    {"Versorgungsspannung Endstufe liegt an", "Power amplifier voltage o.k."}};
// Bits 10 (enable input) and 11 name the missing condition when set.
constexpr StatusTextPair<50> kPos10Enable = {
    {"Freigabeeingang nicht aktiv", "Unblocking switch not active"},
    {"Freigabeeingang aktiv", "Unblocking switch active"}};
constexpr StatusTextPair<50> kPos11 = {{"Stellantrieb nicht fahrbereit", "Actuator is not ready"},
                                       {"Stellantrieb fahrbereit", "Actuator is ready to start"}};
constexpr StatusTextPair<50> kPos12 = {{"Batteriespannung < 2,6 V", "Battery voltage < 2,6 V"},
                                       {"Batteriespannung o.k.", "Battery voltage o.k."}};
constexpr StatusTextPair<50> kPos13 = {{"Strombegrenzung aktiv", "Current limit active"},
                                       {"Strombegrenzung nicht aktiv", "Current limit not active"}};
constexpr StatusTextPair<50> kPos14 = {{"Positionierung aktiv", "Positioning active"},
                                       {"Positionierung nicht aktiv", "Positioning not active"}};
constexpr StatusTextPair<50> kPos15 = {{"Schleppfehler", "Contouring error"},
                                       {"kein Schleppfehler", "No contouring error"}};

// Speed set: the lines whose texts differ from the positioning set. Its other lines (bits 2,
// 4, 7, 10, 11, 12, 15) read exactly as the positioning set and share its entries.
constexpr StatusTextPair<50> kSpeed3 = {
    {"Istdrehzahl innerhalb der Toleranz", "Actual speed within tolerance"},
    {"Istdrehzahl au\xDF"
     "erhalb der Toleranz",
     "Actual speed outside of tolerance"}};
constexpr StatusTextPair<50> kSpeed8 = {{"St\xF6rung Stellantrieb", "Actuator Error"},
                                        {"keine St\xF6rung", "No error"}};
constexpr StatusTextPair<50> kSpeed13 = {
    {"Strombegrenzung aktiv", "Current limit activ"},
    {"Strombegrenzung nicht aktiv", "Current limit not activ"}};
constexpr StatusTextPair<50> kSpeed14 = {{"Solldrehzahl freigeben", "Target speed approved"},
                                         {"Solldrehzahl gesperrt", "Target speed"}};

// The set and clear entries of one line, whatever their width.
struct LineTexts {
  // Null only in an unused cell, whose empty model set keeps it from being picked.
  const char* set = nullptr;  // German slot of the set entry; English follows at + width
  const char* clear = nullptr;
  std::size_t width = 0;

  // Adding the width steps from the German slot to the English one. Every index other than 1 gives
  // German.
  const char* text(bool bitSet, int languageIndex) const {
    return (bitSet ? set : clear) + (languageIndex == 1 ? width : 0);
  }
};

// Keeps pointers into the pair, not a copy, so the pair must outlive the result. The
// namespace-scope constants above do.
template <std::size_t W>
constexpr LineTexts texts(const StatusTextPair<W>& pair) {
  return {pair.set.slots.data(), pair.clear.slots.data(), W};
}

// Bit n stands for model code n: {2, 7} gives 0x84. Codes must stay below the bit width of
// unsigned, or the shift is undefined.
constexpr unsigned modelSet(std::initializer_list<int> models) {
  unsigned set = 0;
  for (int model : models) set |= 1u << model;
  return set;
}
constexpr unsigned kAll = modelSet({1, 2, 3, 4, 5, 6, 7, 8});
constexpr unsigned kSupplyModels = modelSet({1, 3, 4, 5, 6});
// Models 7 and 8 are left out, so their line for bit 12 shows "---" in both modes.
constexpr unsigned kBatteryModels = modelSet({1, 2, 3, 4, 5, 6});

// The texts a line shows for a set of models; models in no cell of the mode show "---".
struct Cell {
  LineTexts texts;
  // Zero matches no model, so a cell left out of the table below is skipped.
  unsigned models = 0;
};

// Two cells per mode let one bit carry different texts for different models, as bit 10 does. Keep
// the model sets of a mode's two cells disjoint, because the later match wins.
struct StatusLine {
  ControlId label;
  int bit;
  Cell positioning[2];
  Cell speed[2];
};

// Top to bottom of the decode: bits 0 to 2, then 3 to 15.
constexpr StatusLine kStatusLines[] = {
    {C::Label100, 0, {{texts(kPos0), modelSet({2, 7})}}, {}},
    {C::Label101, 1, {{texts(kPos1), modelSet({2, 7})}}, {}},
    {C::Label102, 2, {{texts(kPos2), modelSet({2})}}, {{texts(kPos2), modelSet({2})}}},
    {C::Label53, 3, {{texts(kPos3), kAll}}, {{texts(kSpeed3), kAll}}},
    {C::Label54, 4, {{texts(kPos4), kAll}}, {{texts(kPos4), kAll}}},
    {C::Label55, 5, {{texts(kPos5), kAll}}, {}},
    {C::Label56, 6, {{texts(kPos6), kAll}}, {}},
    {C::Label57, 7, {{texts(kPos7), kAll}}, {{texts(kPos7), kAll}}},
    {C::Label58, 8, {{texts(kPos8), kAll}}, {{texts(kSpeed8), kAll}}},
    {C::Label59, 9, {{texts(kPos9), kAll}}, {}},
    {C::Label60,
     10,
     {{texts(kPos10Supply), kSupplyModels}, {texts(kPos10Enable), modelSet({2, 7})}},
     {{texts(kPos10Supply), kSupplyModels}, {texts(kPos10Enable), modelSet({2})}}},
    {C::Label61, 11, {{texts(kPos11), kAll}}, {{texts(kPos11), kAll}}},
    {C::Label62, 12, {{texts(kPos12), kBatteryModels}}, {{texts(kPos12), kBatteryModels}}},
    {C::Label63, 13, {{texts(kPos13), kAll}}, {{texts(kSpeed13), kAll}}},
    {C::Label64, 14, {{texts(kPos14), kAll}}, {{texts(kSpeed14), kSupplyModels}}},
    {C::Label65, 15, {{texts(kPos15), kAll}}, {{texts(kPos15), kAll}}},
};

}  // namespace

// Every path writes all sixteen captions, so a change of model, mode or language takes full effect
// at the next call. Example in positioning mode: word 0x0408 has bits 3 and 10 set, so Label53
// reads "Actuator in position" in English, and Label60 reads "Unblocking switch not active" for
// model 2, "Power amplifier voltage failed" for model 3 and "---" for model 8.
void decodeStatusWord(Kinexa& k) {
  const int model = k.link.modelCode;
  // This check also keeps the shift by the model code below within range.
  if (model < 1 || model > 8) {
    for (const StatusLine& line : kStatusLines) k.window.setCaption(line.label, kStatusLineUnknown);
    return;
  }
  // Unsigned and cut to 16 bits, so the shifts below bring in zeros whatever the sign of the
  // stored value.
  const unsigned word = static_cast<unsigned>(k.live.statusWord) & 0xFFFFu;
  const int languageIndex = k.settings.languageIndex;
  for (const StatusLine& line : kStatusLines) {
    const Cell* cells = k.live.speedMode ? line.speed : line.positioning;
    // Lines without a text for this model and mode show "---", so that no text of another
    // mode or model stays behind after a switch.
    const char* text = kStatusLineUnused;
    for (int i = 0; i < 2; ++i) {
      // The cell's texts are touched only after its model set matches, which keeps the null
      // pointers of empty cells unused.
      if (cells[i].models & (1u << model))
        text = cells[i].texts.text(((word >> line.bit) & 1u) != 0, languageIndex);
    }
    k.window.setCaption(line.label, text);
  }
}

std::array<std::string, 16> statusLineTexts(const Kinexa& k) {
  std::array<std::string, 16> texts;
  // The bit number is the array index, so the table must name each bit from 0 to 15 once: a
  // missing one would leave an empty string, a larger one would write past the array.
  for (const StatusLine& line : kStatusLines)
    texts[static_cast<std::size_t>(line.bit)] = k.window.state(line.label).caption;
  return texts;
}

}  // namespace kinexa
