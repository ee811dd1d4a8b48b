/*
 * Turns a failure code or failure letter into the text an operator reads, by searching constant
 * tables that hold a German and an English text per entry. A value without an entry gives the
 * shared marker kUnknownFailureText. The page takes code texts from the full table, while the
 * export can go through a narrower filter in front of the same table. Nothing here keeps state, so
 * the order of calls does not matter.
 */
#include "diag/failure_texts.h"

namespace kinexa {

namespace {

using Text = BilingualText<kFailureTextSlot>;

// The blanks at both ends belong to the text, since the entry number is appended directly behind
// it. The escape \xF6 may run into "rung" because r is no hex digit; in the code table the
// literals break after \xDC and \xFC, or the b that follows would be taken into the escape.
constexpr BilingualText<kFailureWordSlot> kFailureWord = {" St\xF6rung ", " Error "};

// The English texts keep their odd spellings: they are what operators and their saved files
// have always had.
constexpr FailureCodeText kFailureCodes[] = {
    {0x01, {" Timeout Client", " Timeout client"}},
    {0x02, {" Timeout Host", " Timeout host"}},
    {0x03, {" Checksumme Client", " Checksumme client"}},
    {0x04, {" Checksumme Host", " Checksumme host"}},
    {0x05, {" Define Mismatch", " Define mismatch"}},
    {0x06, {" Batterie Unterspannung", " Battery low voltage"}},
    {0x07, {" Steuerelektronik Unterspannung", " Control unit low voltage"}},
    {0x08,
     {" Steuerelektronik \xDC"
      "berspannung",
      " Control unit over voltage"}},
    {0x09,
     {" Leistungselektronik \xDC"
      "berspannung",
      " Power amplifier over voltage"}},
    {0x0A,
     {" Endstufe \xDC"
      "bertemperatur",
      " Power amplifier over temperature"}},
    {0x0B, {" Schleppfehler", " Contouring error"}},
    {0x0C, {" Welle blockiert", " Shaft lock-up"}},
    {0x0D, {" Versorgung Leistungselektronik fehlt", " Power amplifier voltage failed"}},
    {0x0E, {" unbekannte Busart", " Unkown bus"}},
    {0x0F,
     {" Fehler SIN COS \xDC"
      "berwachung",
      " SIN COS error"}},
    {0x10,
     {" Queue 1 \xDC"
      "berlauf",
      " Queue 1 overflow"}},
    {0x11,
     {" Queue 2 \xDC"
      "berlauf",
      " Queue 2 overflow"}},
    {0x12, {" Antwort passt nicht zur Frage", " Answer misfits to question"}},
    {0x13, {" Checksumme EEPROM", " Checksum EEPROM"}},
    {0x14, {" Ethernet-Modul Watchdog", " Ethernet modul watchdog"}},
    {0x15, {" Ethernet-Modul Fehler bei Fahrauftrag", " Ethernet modul error when drive"}},
    {0x16, {" Ethernet-Modul EXCEPTION", " Eternet modu EXCEPTION"}},
    {0x17,
     {" Zeit\xFC"
      "berschreitung azykl. Datenaustausch",
      " Timeout acycl. data exchange"}},
    {0x20,
     {" I2T Grenzwert \xFC"
      "berschritten",
      " IZT limit exceeded"}},
    {0x21,
     {" Motor \xDC"
      "bertemperatur",
      " Motor over temperature"}},
    {0x22, {" Encoder Fehler", " Encoder error"}},
    {0x80, {" Checksumme TAVONETZ5", " Checksum TAVONETZ5"}},
    {0x81, {" Timeout TAVONETZ5", " Timeout TAVONETZ5"}},
};

constexpr FailureLetterText kFailureLetters[] = {
    {'A', {" Versorgungsspannung zu niedrig", " Power supply low level"}},
    {'B', {" Antriebswelle blockiert", " Drive shaft gets stuck"}},
    {'C', {" Motorstrom zu hoch", " Motor current upper level"}},
    {'D', {" Temperatur Endstufe zu hoch", " Temperature power amplifier upper level"}},
    {'E', {" Fehler beim Lesen der Absolutposition", " Error when reading the absolute position"}},
    {'F', {" CAN Kommunikationsfehler", " CAN communication error"}},
};

}  // namespace

const BilingualText<kFailureWordSlot>& failureWord() {
  return kFailureWord;
}

const char* failureCodeText(int code, int languageIndex) {
  // Searched rather than indexed because the codes have gaps, such as 0x18 to 0x1F. Code 0, which
  // failureCode gives for an entry out of range, has no row and ends at the marker.
  for (const FailureCodeText& entry : kFailureCodes)
    if (entry.code == code) return entry.text.text(languageIndex);
  return kUnknownFailureText;
}

const char* exportedFailureCodeText(int code, int languageIndex) {
  // The limit is separate from the table: 0x14 gives the marker here although failureCodeText has
  // a text for it. A row added to the table reaches the page but not this form of the export
  // unless the range is widened too.
  const bool known = (code >= 0x01 && code <= 0x13) || code == 0x80 || code == 0x81;
  return known ? failureCodeText(code, languageIndex) : kUnknownFailureText;
}

const char* failureLetterText(char letter, int languageIndex) {
  // The match is exact, so 'a' finds nothing, and the blank that stands in for an unread letter
  // also ends at the marker.
  for (const FailureLetterText& entry : kFailureLetters)
    if (entry.letter == letter) return entry.text.text(languageIndex);
  return kUnknownFailureText;
}

}  // namespace kinexa
