#include "params/write_handlers.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "params/display.h"
#include "params/store.h"
#include "protocol/exchange.h"
#include "state/kinexa.h"
#include "state/request_queue.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr LinkPhase kRequestWriteE = LinkPhase::SendEWrite;
constexpr LinkPhase kRequestWriteG = LinkPhase::SendGWrite;
constexpr int kEWidth = 8;  // sign and 7 digits
constexpr int kGWidth = 5;  // 5 digits, no sign
// An entry field is read no further than this.
constexpr std::size_t kEntryReadLimit = 19;

enum class Kind {
  ESet,      // e-parameter "Set" button: the entry field's number
  GSet,      // g-parameter "Set" button: the entry field's number
  GList,     // g-parameter choice list: its item index
  GBitField  // g-parameter group of lists: bit k set when list k selects item 1
};

// How many digits the parameter number takes in the command.
enum class Digits {
  ByModel,  // 1 (e) or 2 (g) digits, 2 or 3 on model 8
  Short,    // the drive knows only the short form
  Long,     // the parameter exists on model 8 only
};

struct WriteHandler {
  Kind kind;
  ControlId control;                 // the "Set" button or the list
  ControlId entry;                   // "Set" buttons: the entry field read
  std::span<const ControlId> lists;  // bit fields: every list of the group, bit 0 first
  int number;                        // parameter number (and row)
  Digits digits = Digits::ByModel;
  int model6Number = -1;  // -1: the same number on every model
  int model8Number = -1;
};

constexpr WriteHandler eSet(C button, C entry, int number, Digits digits = Digits::ByModel) {
  return {Kind::ESet, button, entry, {}, number, digits};
}
constexpr WriteHandler gSet(C button, C entry, int number, Digits digits = Digits::ByModel,
                            int model6Number = -1) {
  return {Kind::GSet, button, entry, {}, number, digits, model6Number};
}
constexpr WriteHandler gList(C list, int number, Digits digits = Digits::ByModel,
                             int model8Number = -1) {
  return {Kind::GList, list, list, {}, number, digits, -1, model8Number};
}
constexpr WriteHandler gBitField(std::span<const C> lists, int number, Digits digits) {
  return {Kind::GBitField, lists.front(), lists.front(), lists, number, digits};
}

constexpr std::array kInputPolarities = {C::ComboBox31, C::ComboBox32, C::ComboBox33,
                                         C::ComboBox34};
constexpr std::array kServiceConfiguration = {C::ComboBox36, C::ComboBox37, C::ComboBox38,
                                              C::ComboBox39, C::ComboBox40, C::ComboBox41};

constexpr auto kShort = Digits::Short;
constexpr auto kLong = Digits::Long;
constexpr auto kByModel = Digits::ByModel;

constexpr WriteHandler kWriteHandlers[] = {
    // e-parameters
    eSet(C::Button8, C::Memo54, 1),
    eSet(C::Button9, C::Memo55, 2),
    eSet(C::Button10, C::Memo56, 3),
    eSet(C::Button12, C::Memo58, 4),
    eSet(C::Button11, C::Memo57, 5),
    // PCM positions of sets 1 to 7
    eSet(C::Button52, C::Memo100, 10, kLong),
    eSet(C::Button60, C::Memo105, 11, kLong),
    eSet(C::Button64, C::Memo113, 12, kLong),
    eSet(C::Button68, C::Memo121, 13, kLong),
    eSet(C::Button72, C::Memo129, 14, kLong),
    eSet(C::Button76, C::Memo137, 15, kLong),
    eSet(C::Button80, C::Memo144, 16, kLong),
    // g-parameters
    gSet(C::Button18, C::Memo64, 0),
    gSet(C::Button30, C::Memo78, 1),
    gSet(C::Button31, C::Memo79, 2),
    gSet(C::Button23, C::Memo69, 3),
    gSet(C::Button24, C::Memo70, 4),
    gSet(C::Button25, C::Memo71, 5),
    gSet(C::Button26, C::Memo72, 7),
    gSet(C::Button27, C::Memo73, 8),
    gSet(C::Button19, C::Memo65, 9),
    gSet(C::Button14, C::Memo60, 10),
    gSet(C::Button15, C::Memo61, 11),
    gSet(C::Button13, C::Memo59, 13),
    gSet(C::Button16, C::Memo62, 14, kShort),
    gSet(C::Button20, C::Memo66, 17),
    gSet(C::Button21, C::Memo67, 18),
    gSet(C::Button22, C::Memo68, 24),
    gSet(C::Button17, C::Memo63, 26, kShort),
    gSet(C::Button45, C::Memo74, 27, kByModel, 26),  // model 6 keeps the jog-2 offset in 26
    gSet(C::Button29, C::Memo77, 29),
    gSet(C::Button28, C::Memo76, 41),
    gSet(C::Button86, C::Memo168, 44),
    gSet(C::Button81, C::Memo160, 70, kLong),
    gSet(C::Button82, C::Memo161, 71, kLong),
    gSet(C::Button83, C::Memo162, 80, kLong),
    gSet(C::Button84, C::Memo163, 81, kLong),
    gSet(C::Button85, C::Memo164, 82, kLong),
    // PCM accelerations, velocities and decelerations of sets 1 to 7
    gSet(C::Button54, C::Memo101, 100, kLong),
    gSet(C::Button59, C::Memo106, 101, kLong),
    gSet(C::Button63, C::Memo114, 102, kLong),
    gSet(C::Button67, C::Memo122, 103, kLong),
    gSet(C::Button71, C::Memo130, 104, kLong),
    gSet(C::Button75, C::Memo138, 105, kLong),
    gSet(C::Button79, C::Memo145, 106, kLong),
    gSet(C::Button55, C::Memo102, 120, kLong),
    gSet(C::Button58, C::Memo104, 121, kLong),
    gSet(C::Button62, C::Memo112, 122, kLong),
    gSet(C::Button66, C::Memo120, 123, kLong),
    gSet(C::Button70, C::Memo128, 124, kLong),
    gSet(C::Button74, C::Memo136, 125, kLong),
    gSet(C::Button78, C::Memo146, 126, kLong),
    gSet(C::Button56, C::Memo103, 140, kLong),
    gSet(C::Button57, C::Memo107, 141, kLong),
    gSet(C::Button61, C::Memo115, 142, kLong),
    gSet(C::Button65, C::Memo123, 143, kLong),
    gSet(C::Button69, C::Memo131, 144, kLong),
    gSet(C::Button73, C::Memo139, 145, kLong),
    gSet(C::Button77, C::Memo147, 146, kLong),
    // g-parameter choice lists
    gList(C::ComboBox3, 31),
    gList(C::ComboBox4, 32),
    gList(C::ComboBox5, 44, kByModel, 35),  // model 8 keeps it in 35, where 44 is "d-Pos"
    gList(C::ComboBox6, 25),
    gList(C::ComboBox7, 40, kShort),
    gList(C::ComboBox8, 16),
    gList(C::ComboBox9, 15),
    gList(C::ComboBox10, 39),
    gList(C::ComboBox11, 30),
    gList(C::ComboBox12, 43),
    gList(C::ComboBox13, 33),
    gList(C::ComboBox14, 28),
    gList(C::ComboBox15, 42),
    gList(C::ComboBox16, 12, kShort),
    gList(C::ComboBox17, 36, kShort),
    gList(C::ComboBox18, 37, kShort),
    gList(C::ComboBox19, 38, kShort),
    gList(C::ComboBox25, 46),
    gList(C::ComboBox26, 48),
    gList(C::ComboBox27, 49),
    gList(C::ComboBox28, 50),
    gList(C::ComboBox29, 51),
    gList(C::ComboBox30, 52),
    gList(C::ComboBox35, 160, kLong),
    // g-parameter bit fields
    gBitField(kInputPolarities, 54, kByModel),
    gBitField(kServiceConfiguration, 61, kLong),
};

int parameterNumber(const WriteHandler& h, int modelCode) {
  if (modelCode == 6 && h.model6Number >= 0) return h.model6Number;
  if (modelCode == 8 && h.model8Number >= 0) return h.model8Number;
  return h.number;
}

// The model whose digit count the command takes.
int digitsModel(Digits digits, int modelCode) {
  switch (digits) {
    case Digits::Short:
      return 0;
    case Digits::Long:
      return 8;
    case Digits::ByModel:
      break;
  }
  return modelCode;
}

// What the operator typed into the entry field of a "Set" handler.
std::string& entryText(Kinexa& k, const WriteHandler& h) {
  const auto row = static_cast<std::size_t>(h.number);
  return h.kind == Kind::ESet ? k.input.eEntries[row] : k.input.gEntries[row];
}
const std::string& entryText(const Kinexa& k, const WriteHandler& h) {
  const auto row = static_cast<std::size_t>(h.number);
  return h.kind == Kind::ESet ? k.input.eEntries[row] : k.input.gEntries[row];
}

std::int32_t entryValue(const Kinexa& k, const WriteHandler& h) {
  return parseDecimal(std::string_view(entryText(k, h)).substr(0, kEntryReadLimit));
}

// The value of a bit field: bit k set when list k of the group selects item 1.
std::int32_t bitFieldValue(const Kinexa& k, std::span<const ControlId> lists) {
  std::int32_t value = 0;
  for (std::size_t bit = 0; bit < lists.size(); ++bit)
    if (k.window.state(lists[bit]).itemIndex == 1) value |= std::int32_t{1} << bit;
  return value;
}

std::int32_t handlerValue(const Kinexa& k, const WriteHandler& h) {
  switch (h.kind) {
    case Kind::ESet:
    case Kind::GSet:
      return entryValue(k, h);
    case Kind::GList:
      return k.window.state(h.control).itemIndex;
    case Kind::GBitField:
      return bitFieldValue(k, h.lists);
  }
  return 0;
}

// Leaves the set command for the link, shows the new value at once and asks for the write
// and the re-read of the family. The drive's own value replaces the shown one on re-read.
void sendParameter(Kinexa& k, const WriteHandler& h) {
  // A list left without a selection (typed text naming no item) names no value: sending
  // its index -1 would set the drive to item 1, a choice the operator never made.
  if (h.kind == Kind::GList && k.window.state(h.control).itemIndex < 0) return;
  const bool eFamily = h.kind == Kind::ESet;
  const Family family = eFamily ? Family::E : Family::G;
  const int model = k.link.modelCode;
  const int number = parameterNumber(h, model);
  const std::string prefix =
      parameterCommand(digitsModel(h.digits, model), eFamily ? 'f' : 'h', number);
  buildSetCommand(k, prefix, eFamily, eFamily ? kEWidth : kGWidth, handlerValue(k, h));
  leaveRequest(k, eFamily ? kRequestWriteE : kRequestWriteG);
  writeValueText(k, family, number, static_cast<int>(prefix.size()));
  if (eFamily) {
    showEParameters(k);
  } else {
    showGParameters(k);
  }
}

}  // namespace

bool findParameterControl(const Kinexa& k, Family family, int number, ParameterControl& out) {
  for (const WriteHandler& h : kWriteHandlers) {
    const bool eFamily = h.kind == Kind::ESet;
    if ((family == Family::E) != eFamily || parameterNumber(h, k.link.modelCode) != number ||
        !k.window.state(h.control).enabled)
      continue;
    using PK = ParameterControl::Kind;
    out.kind = h.kind == Kind::GList       ? PK::List
               : h.kind == Kind::GBitField ? PK::BitField
                                           : PK::SetButton;
    out.control = h.control;
    out.entry = h.entry;
    out.lists.assign(h.lists.begin(), h.lists.end());
    return true;
  }
  return false;
}

void bindParameterHandlers(Kinexa& k) {
  for (const WriteHandler& h : kWriteHandlers) {
    auto handler = [&k, &h] { sendParameter(k, h); };
    switch (h.kind) {
      case Kind::ESet:
      case Kind::GSet:
        entryText(k, h).assign(1, '0');  // the field's first text, as the window shows it
        k.window.bind(h.entry, ControlEvent::Change,
                      [&k, &h] { entryText(k, h) = k.window.state(h.entry).caption; });
        k.window.bind(h.control, ControlEvent::Click, handler);
        break;
      case Kind::GList:
        k.window.bind(h.control, ControlEvent::Change, handler);
        break;
      case Kind::GBitField:
        for (ControlId list : h.lists) k.window.bind(list, ControlEvent::Change, handler);
        break;
    }
  }
}

}  // namespace kinexa
