/*
 * Answers whether a drive model has a given parameter number and what that parameter is called in
 * German or English. Both lookups rest on one constant table: findCatalogueEntry scans it for
 * family, number and model, and parameterLabel builds its text from the entry found. A number the
 * model lacks therefore gives no entry and an empty label. Nothing here changes at run time, so
 * the calls need no set-up and no order.
 */
#include "params/catalogue.h"

namespace kinexa {

namespace {

// The mask decides who owns a row: 0x05 is binary 101, so models 1 and 3, while 0x80 is model 8
// alone. One number may stand in two rows with different meanings, as G 26 and G 44 do, as long as
// their masks share no bit; with a shared bit the earlier row would hide the later one for that
// model. Accented letters are single Latin-1 bytes, not UTF-8. A literal is best split after such
// an escape, because a following hex digit like "e" would be read as part of it.
constexpr CatalogueEntry kCatalogue[] = {
    {Family::E, 0, 0, 0xFF, "aktueller Sollwert", "Act. target value"},
    {Family::E, 1, 1, 0xFF, "Grenzwert 1", "Limit 1"},
    {Family::E, 2, 2, 0xFF, "Grenzwert 2", "Limit 2"},
    {Family::E, 3, 3, 0xFF, "Kalibrierwert", "Calibr. value"},
    {Family::E, 4, 4, 0xFF, "Delta Tipp 1", "Delta tipp 1"},
    {Family::E, 5, 5, 0xDD, "Offset", "Offset"},
    {Family::E, 10, 16, 0x80, "PCM Position", "PCM position"},
    {Family::G, 0, 0, 0xFF, "Regler P", "Controller P"},
    {Family::G, 1, 1, 0xFF, "Regler I", "Controller I"},
    {Family::G, 2, 2, 0xFF, "Regler D", "Controller D"},
    {Family::G, 3, 3, 0xFF, "a-Pos", "a-Pos"},
    {Family::G, 4, 4, 0xFF, "v-Pos", "v-Pos"},
    {Family::G, 5, 5, 0xFF, "a-Dreh", "a-Speed"},
    {Family::G, 7, 7, 0xFF, "a-Tipp", "a-tipp"},
    {Family::G, 8, 8, 0xFF, "v-Tipp", "v-tipp"},
    {Family::G, 9, 9, 0xFF, "Pos.fenster", "Pos. window"},
    {Family::G, 10, 10, 0xFF,
     "\xFC"
     "-Z\xE4"
     "hler",
     "Ratio num."},
    {Family::G, 11, 11, 0xFF,
     "\xFC"
     "-Nenner",
     "Ratio denom."},
    {Family::G, 12, 12, 0x02, "CANbaud", "CANbaud"},
    {Family::G, 13, 13, 0xFF, "Spindelsteig.", "Spin. slope"},
    {Family::G, 14, 14, 0x67, "Kn.adresse", "Kn.adress"},
    {Family::G, 15, 15, 0xFD, "Stopm.Tipp2", "Stopm.tipp2"},
    {Family::G, 16, 16, 0xFD, "InPosMode", "InPosMode"},
    {Family::G, 17, 17, 0xFD,
     "Schl.l\xE4"
     "nge",
     "Loop lenght"},
    {Family::G, 18, 18, 0xDD, "Schleppf.gr.", "Contour. limit"},
    // Model 7 reads its diagnostic values as parameters: the diagnosis page's labels name
    // them; 21 and 23 are read and kept only.
    {Family::G, 19, 19, 0x40, "Spannung Endstufe", "Power amp. voltage"},
    {Family::G, 20, 20, 0x40, "Endstufentemperatur", "Pow.amp. temperature"},
    {Family::G, 21, 21, 0x40, "(nicht angezeigt)", "(not shown)"},
    {Family::G, 22, 22, 0x40, "Motorstrom", "Motor current"},
    {Family::G, 23, 23, 0x40, "(nicht angezeigt)", "(not shown)"},
    {Family::G, 24, 24, 0x7D, "I max. [%]", "Max.curr [%]"},
    {Family::G, 25, 25, 0x9D, "Baudrate", "Baudrate"},
    {Family::G, 26, 26, 0x05, "Bus Timeout", "Bus timeout"},
    // Model 6 keeps the jog-2 offset in 26 (and has no bus timeout).
    {Family::G, 26, 26, 0x20, "Tipp 2 Offs.", "Tipp 2 offs."},
    {Family::G, 27, 27, 0x9D, "Tipp 2 Offs.", "Tipp 2 offs."},
    {Family::G, 28, 28, 0x85, "Tst.fkt.freig.", "key fct.rel."},
    {Family::G, 29, 29, 0x85, "Freig.zeit Tst.", "Rel.time key"},
    {Family::G, 30, 30, 0x85, "Anz.ausr.", "Disp. dir."},
    {Family::G, 31, 31, 0x85, "Anz.divisor", "Disp.div."},
    {Family::G, 32, 32, 0x85, "Dez.stellen", "Dec. places"},
    {Family::G, 33, 33, 0x85, "Ri.anz.", "Dir. indi."},
    {Family::G, 34, 34, 0x9D,
     "Geberaufl\xF6"
     "sung",
     "Sensor resulotion"},
    {Family::G, 35, 35, 0x80, "ADI Anw.", "Take DDI"},
    {Family::G, 36, 36, 0x05, "LED2 or.", "LED2 or."},
    {Family::G, 37, 37, 0x05, "LED1 rot", "LED1 red"},
    {Family::G, 38, 38, 0x05, "LED1 grn.", "LED1 grn."},
    {Family::G, 39, 39, 0x9D, "a-Typ Tipp2", "a-typ tipp2"},
    {Family::G, 40, 40, 0x05, "Protokoll", "Protocol"},
    {Family::G, 41, 41, 0x85,
     "PIN \xC4"
     "nd.",
     "PIN change"},
    {Family::G, 42, 42, 0x85, "Tmp.tst.fkt.", "Tmp.key fct."},
    {Family::G, 43, 43, 0x85, "2. Zeile", "2. line"},
    {Family::G, 44, 44, 0x05, "ADI Anw.", "Take DDI"},
    {Family::G, 44, 44, 0x98, "d-Pos", "d-Pos"},
    {Family::G, 46, 46, 0x98, "Funktion dig. Ausgang", "Dig. output function"},
    // "Polarität" stands beside the output on the page; the name says which.
    {Family::G, 48, 48, 0x98,
     "Polarit\xE4"
     "t dig. Ausgang",
     "Dig. output polarity"},
    {Family::G, 49, 49, 0x98, "Funktion dig. Eingang 1", "Dig. input 1 function"},
    {Family::G, 50, 50, 0x98, "Funktion dig. Eingang 2", "Dig. input 2 function"},
    {Family::G, 51, 51, 0x98, "Funktion dig. Eingang 3", "Dig. input 3 function"},
    {Family::G, 52, 52, 0x98, "Funktion dig. Eingang 4", "Dig. input 4 function"},
    {Family::G, 54, 54, 0x98,
     "Polarit\xE4"
     "t dig. Eing\xE4nge",
     "Dig. inputs polarity"},
    {Family::G, 60, 60, 0x80, "(nur in Datei)", "(file only)"},
    {Family::G, 61, 61, 0x80, "Konfiguration HICP", "Configuration HICP"},
    {Family::G, 70, 70, 0x80, "Triggerschwelle Last", "Travel on load trigger"},
    {Family::G, 71, 71, 0x80, "Triggerschwelle Richtung", "Travel on load direction"},
    {Family::G, 80, 80, 0x80, "Max. Spitzenstrom", "Peak current limit"},
    {Family::G, 81, 81, 0x80, "Spitzenstrom max. Zeit", "Peak current time"},
    {Family::G, 82, 82, 0x80, "Max. Dauerstrom", "Continous currend"},
    {Family::G, 100, 106, 0x80, "PCM Beschleunigung", "PCM accelleration"},
    {Family::G, 120, 126, 0x80, "PCM Geschwindigkeit", "PCM velocity"},
    {Family::G, 140, 146, 0x80,
     "PCM Verz\xF6"
     "gerung",
     "PCM deceleration"},
    {Family::G, 160, 160, 0x80, "Typ. Par. Abb.", "Gen. map. par."},
};

}  // namespace

// The pointer returned leads into the constant table, so it stays valid for the whole run and must
// not be freed. Callers have to test it for nullptr, the result for a number or a model without a
// match.
const CatalogueEntry* findCatalogueEntry(Family family, int number, int modelCode) {
  // Keeps the shift below in range: model 0 would shift by -1, which is undefined.
  if (modelCode < 1 || modelCode > 8) return nullptr;
  for (const CatalogueEntry& entry : kCatalogue) {
    // Both ends of the range count, and the first match wins. For G 26 on model 6 the bit is 1u <<
    // 5 = 0x20: the 0x05 row fails and the 0x20 row matches. On model 2 the bit is 0x02, neither
    // row has it, and the search ends with nullptr.
    if (entry.family == family && number >= entry.first && number <= entry.last &&
        (entry.models & (1u << (modelCode - 1))) != 0)
      return &entry;
  }
  return nullptr;
}

std::string parameterLabel(Family family, int number, int modelCode, int languageIndex) {
  const CatalogueEntry* entry = findCatalogueEntry(family, number, modelCode);
  if (entry == nullptr) return {};
  std::string label = languageIndex == 1 ? entry->english : entry->german;
  // Single numbers keep their plain name; a range without a name stays empty instead of becoming a
  // bare number.
  if (!label.empty() && entry->last > entry->first) {
    label += ' ';
    // Members count from 1 within their range: G 126 lies in 120 to 126, so 126 - 120 + 1 gives
    // "PCM Geschwindigkeit 7".
    label += std::to_string(number - entry->first + 1);
  }
  return label;
}

}  // namespace kinexa
