/*
 * Turns a kind of port trouble into help text for the operator, in German or English. portAdvice
 * picks one of the constant text pairs by its enum value and the language index. Pairs without a
 * placeholder are copied as they stand; those with %1 go through fillText, which gets the port
 * name shortened by comName, so that the operator reads the name the Device Manager shows. One
 * kind of advice can come back empty, depending on the port's number.
 */
#include "platform/port_advice.h"

#include "base/bilingual_text.h"

namespace kinexa {

namespace {

// A port of the listing is "\\.\COM3"; the Device Manager says "COM3".
std::string comName(const std::string& device) {
  // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
  // The prefix is four characters long once the escapes are read, hence substr(4); a name without
  // it passes unchanged.
  return device.rfind("\\\\.\\", 0) == 0 ? device.substr(4) : device;
}

// German letters are single-byte hex escapes. The literal is broken after \xFC in "Prüfen" because
// a hex escape takes in every hex digit that follows, and the "f" would become part of it.
constexpr BilingualText<400> kNoPortFound = {
    "Keine serielle Schnittstelle gefunden.\n"
    "Pr\xFC"
    "fen, ob der Adapter steckt und ob der Ger\xE4te-Manager ihn unter \"Anschl\xFC"
    "sse (COM & LPT)\"\n"
    "mit seiner COM-Nummer f\xFChrt (z. B. \"USB Serial Port (COM3)\"). Steht er mit gelbem\n"
    "Zeichen unter \"Andere Ger\xE4te\", fehlt sein Treiber: den des Adapterherstellers\n"
    "installieren (FTDI, Prolific, Silicon Labs CP210x, WCH CH340).\n",
    "No serial ports found.\n"
    "Check that the adapter is plugged in and that the Device Manager lists it under\n"
    "\"Ports (COM & LPT)\" with its COM number (e.g. \"USB Serial Port (COM3)\"). Listed with a\n"
    "yellow mark under \"Other devices\", it lacks its driver: install the one of the\n"
    "adapter's maker (FTDI, Prolific, Silicon Labs CP210x, WCH CH340).\n"};
// Holds %1, so it has to go through fillText; view alone would show the placeholder.
constexpr BilingualText<300> kMissing = {
    "%1 fehlt: Adapter einstecken; der Ger\xE4te-Manager zeigt unter \"Anschl\xFC"
    "sse (COM & LPT)\" seine COM-Nummer (diese w\xE4hlen); ein gelbes Zeichen dort: "
    "Treiber des Adapters installieren",
    "%1 is not there: plug the adapter in; the Device Manager shows its COM number under "
    "\"Ports (COM & LPT)\" (choose that one); a yellow mark there: install the adapter's "
    "driver"};
constexpr BilingualText<60> kHeldUnseen = {"belegt: ein anderes Programm h\xE4lt sie",
                                           "busy: another program holds it"};
constexpr BilingualText<300> kFindHolder = {
    "ein anderes Programm h\xE4lt %1 (ein Terminalprogramm, ein anderes Service-Werkzeug, "
    "Synchronisier-Software): dieses beenden; Windows nennt es nicht",
    "another program holds %1 (a terminal program, another service tool, sync software): "
    "close it; Windows does not name it"};
constexpr BilingualText<300> kUnknownLatency = {
    "der Treiber des Adapters bestimmt sie; bei FTDI: Ger\xE4te-Manager, Eigenschaften des "
    "Anschlusses, Anschlusseinstellungen > Erweitert > Latenzzeit (16 ms ab Werk, 1 ms "
    "antwortet schneller)",
    "the adapter's driver sets it; for FTDI: Device Manager, the port's Properties, Port "
    "Settings > Advanced > Latency Timer (16 ms as shipped, 1 ms answers sooner)"};

// Begins with "or" in both languages: it continues another suggestion and does not stand alone.
constexpr BilingualText<200> kNotOffered = {
    "oder im Ger\xE4te-Manager eine Nummer von COM1 bis COM9 geben: Eigenschaften des "
    "Anschlusses, Anschlusseinstellungen > Erweitert > COM-Anschlussnummer",
    "or give it a number from COM1 to COM9 in the Device Manager: the port's Properties, Port "
    "Settings > Advanced > COM Port Number"};

}  // namespace

std::string portAdvice(PortAdvice which, const std::string& device, int languageIndex) {
  switch (which) {
    case PortAdvice::NoPortFound:
      return std::string(kNoPortFound.view(languageIndex));
    case PortAdvice::Missing:
      return fillText(kMissing, languageIndex, {comName(device)});
    case PortAdvice::HeldUnseen:
      return std::string(kHeldUnseen.view(languageIndex));
    case PortAdvice::FindHolder:
      return fillText(kFindHolder, languageIndex, {comName(device)});
    case PortAdvice::UnknownLatency:
      return std::string(kUnknownLatency.view(languageIndex));
    case PortAdvice::NotOffered:
      // COM1 to COM9 have their number already: another option maps them there.
      if (comName(device).size() <= 4) return {};
      return std::string(kNotOffered.view(languageIndex));
  }
  // Reached only by a value that none of the cases names.
  return {};
}

}  // namespace kinexa
