/*
 * Supplies the advice on serial ports that suits a Linux system, in German or English.
 * portAdvice() picks a text by case and language index, and only the hint on finding the holder
 * has the device name filled in. The German umlauts are single Latin-1 bytes, not UTF-8, so
 * whatever shows these texts has to expect that.
 */
#include "platform/port_advice.h"

#include "base/bilingual_text.h"

namespace kinexa {

namespace {

// The German literal is split after \xFC because a hex escape takes in every hex digit that
// follows, and the "f" of "fen" is one.
constexpr BilingualText<200> kNoPortFound = {
    "Keine serielle Schnittstelle gefunden.\n"
    "Pr\xFC"
    "fen, ob der Adapter steckt (lsusb listet ihn) und was der Kernel dazu sagte\n"
    "(sudo dmesg | tail): er erscheint als /dev/ttyUSB0 oder /dev/ttyACM0.\n",
    "No serial ports found.\n"
    "Check that the adapter is plugged in (lsusb lists it) and what the kernel said when\n"
    "it was (sudo dmesg | tail): it shows up as /dev/ttyUSB0 or /dev/ttyACM0.\n"};
constexpr BilingualText<80> kMissing = {
    "Adapter einstecken; dmesg sagt, ob der Kernel ihn gesehen hat",
    "plug the adapter in; dmesg tells whether the kernel saw it"};
constexpr BilingualText<80> kHeldUnseen = {
    "belegt: ein anderes Programm h\xE4lt sie (eines, das dieser Benutzer nicht sieht)",
    "busy: another program holds it (one this user cannot see)"};
// %1 is the place where fillText() puts the device.
constexpr BilingualText<60> kFindHolder = {"sudo fuser -v %1 nennt das Programm, das sie h\xE4lt",
                                           "sudo fuser -v %1 names the program that holds it"};
constexpr BilingualText<120> kUnknownLatency = {
    "keine Einstellung f\xFCr kurze Latenz (keine serielle Schnittstelle des Kernels); das "
    "Programm arbeitet ohne sie",
    "no low-latency setting (not a kernel serial port); the tool goes on without it"};

}  // namespace

std::string portAdvice(PortAdvice which, const std::string& device, int languageIndex) {
  switch (which) {
    case PortAdvice::NoPortFound:
      return std::string(kNoPortFound.view(languageIndex));
    case PortAdvice::Missing:
      return std::string(kMissing.view(languageIndex));
    case PortAdvice::HeldUnseen:
      return std::string(kHeldUnseen.view(languageIndex));
    case PortAdvice::FindHolder:
      return fillText(kFindHolder, languageIndex, {device});
    case PortAdvice::UnknownLatency:
      return std::string(kUnknownLatency.view(languageIndex));
    case PortAdvice::NotOffered:
      return {};  // a device has no number to change: --com maps it
  }
  // Reached only by a value that has no case above.
  return {};
}

}  // namespace kinexa
