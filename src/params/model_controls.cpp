#include "params/model_controls.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "profile/drive_profile.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

// One row of the availability table: its controls and one cell per column, the reset
// column first, then models 1 to 8. '+' enabled (tab shown), '-' disabled (tab hidden);
// model 8 only: 'E' enabled on an EtherNet/IP or PROFINET bus, 'P' on PROFINET only.
struct AvailabilityRow {
  std::initializer_list<ControlId> controls;
  const char* cells;
};

// The "Set" buttons of the basic parameters and the file and reset buttons: every model
// has them, so the reset gives them back after the motion lock and no model takes them.
constexpr std::array kAlwaysEnabled = {
    C::Button10, C::Button13, C::Button14, C::Button19, C::Button15, C::Button12,
    C::Button23, C::Button24, C::Button25, C::Button26, C::Button27, C::Button8,
    C::Button9,  C::Button18, C::Button30, C::Button31, C::BitBtn2,  C::Button41,
    C::Button42, C::Button35, C::Button36, C::Button37, C::Button39,
};

//                                                                           R12345678
const AvailabilityRow kControlRows[] = {
    // Busparameter
    {{C::Button16, C::Memo62}, /* Kn.adresse */ "++++-----"},
    {{C::Label25, C::Memo21}, "++++--++-"},
    {{C::Button17, C::Memo63, C::Label32}, /* Bus Timeout */ "++-+-----"},
    {{C::Memo28}, "++++-----"},
    {{C::ComboBox6, C::Label31}, /* Baudrate */ "++-+++--+"},
    {{C::Memo27}, "++++++--+"},
    {{C::ComboBox7, C::Label44}, /* Protokoll */ "++-+-----"},
    {{C::Memo37}, "++++-----"},
    {{C::ComboBox16, C::Label103, C::Memo48}, /* CANbaud */ "+-+------"},
    {{C::Label174, C::Memo165, C::ComboBox35}, /* Typ. Par. Abb. */ "--------+"},
    {{C::Memo166}, /* Configuration HICP */ "--------+"},
    {{C::Label176, C::ComboBox36}, "--------E"},
    {{C::Label177, C::ComboBox37}, /* webserver */ "--------E"},
    {{C::Label178, C::ComboBox38}, /* webserver parameters */ "--------E"},
    {{C::Label179, C::ComboBox39}, /* FTP server */ "--------E"},
    {{C::Label180, C::ComboBox40}, /* FTP admin mode */ "--------E"},
    {{C::Label181, C::ComboBox41}, /* PNIO diagnostic alarms */ "--------P"},
    // Positionierung
    {{C::Button11, C::Memo57, C::Label12}, /* Offset */ "++-+++--+"},
    {{C::Memo8}, "++++++--+"},
    {{C::Button20, C::Memo24, C::Memo66, C::Label28}, /* loop length */ "++-++++++"},
    {{C::ComboBox8, C::Label27}, /* InPosmode */ "++-++++++"},
    // Stellantrieb
    {{C::Button45, C::Memo74, C::Label33}, /* Tipp 2 Offs. */ "++-++++-+"},
    {{C::Memo29}, "+++++++-+"},
    {{C::ComboBox9, C::Label26}, /* Stopm.Tipp2 */ "++-++++++"},
    {{C::ComboBox10, C::Label43}, /* a-Typ Tipp2 */ "++-+++--+"},
    {{C::Memo36}, "++++++--+"},
    {{C::Label175, C::Memo167, C::Memo168, C::Button86}, /* d-Pos */ "----++--+"},
    // Grenzwerte
    {{C::Button21, C::Memo67, C::Label29}, /* Schleppf.gr. */ "++-+++-++"},
    {{C::Memo25}, "++++++-++"},
    {{C::Button22, C::Memo68, C::Label30}, /* I max. */ "++-+++++-"},
    {{C::Memo26}, "++++++++-"},
    {{C::Label169, C::Memo155, C::Memo160, C::Button81}, /* Last Trigger */ "--------+"},
    {{C::Label170, C::Memo156, C::Memo161, C::Button82}, /* Last Richtung */ "--------+"},
    {{C::Label171, C::Memo157, C::Memo162, C::Button83}, /* PCmax */ "--------+"},
    {{C::Label172, C::Memo158, C::Memo163, C::Button84}, /* PCtime */ "--------+"},
    {{C::Label173, C::Memo159, C::Memo164, C::Button85}, /* Dauerstrom */ "--------+"},
    // Visualisierung
    {{C::ComboBox4, C::Label5}, /* Dez.stellen */ "++-++++++"},
    {{C::ComboBox11, C::Label36}, /* Anz.ausr. */ "++-++++++"},
    {{C::ComboBox12, C::Label40}, /* 2. Zeile */ "++-++++++"},
    {{C::ComboBox13, C::Label38}, /* Ri-anz. */ "++-++++++"},
    {{C::ComboBox17, C::Label69}, /* LED2 or. */ "++-+++++-"},
    {{C::Memo80}, "++++++++-"},
    {{C::ComboBox18, C::Label70}, /* LED1 rt. */ "++-+++++-"},
    {{C::Memo81}, "++++++++-"},
    {{C::ComboBox19, C::Label71}, /* LED1 gn. */ "++-+++++-"},
    {{C::Memo82}, "++++++++-"},
    {{C::ComboBox3, C::Label37}, /* Anz.divisor */ "++-++++++"},
    {{C::ComboBox5, C::Label41}, /* ADI Anw. */ "++-++++++"},
    {{C::Memo41}, "+++++++++"},
    // Optionen
    {{C::Button28, C::Memo76, C::Label45}, /* PIN change */ "++-+--+++"},
    {{C::Memo38}, "++++--+++"},
    {{C::Button29, C::Memo77, C::Label35}, /* Freig.zeit Tst. */ "++-+--+++"},
    {{C::Memo31}, "++++--+++"},
    {{C::ComboBox14, C::Label34}, /* Tst.fkt.freig. */ "++-+--+++"},
    {{C::Memo30}, "++++--+++"},
    {{C::ComboBox15, C::Label46}, /* Tmp.Tst.fkt. */ "++-+--+++"},
    {{C::Memo39}, "++++--+++"},
    {{C::ComboBox25, C::ComboBox26, C::Label123}, /* digital output */ "----++--+"},
    {{C::ComboBox27, C::ComboBox31, C::Label125}, /* digital input 1 */ "----++--+"},
    {{C::ComboBox29, C::ComboBox33, C::Label127}, /* digital input 3 */ "----++--+"},
    {{C::ComboBox30, C::ComboBox34, C::Label128}, /* digital input 4 */ "----++--+"},
    {{C::ComboBox32, C::Label126, C::ComboBox28}, /* digital input 2 */ "----++--+"},
    {{C::Label124, C::Label129, C::Label130, C::Label131, C::Label132}, /* polarity */
     "----++--+"},
    // Diagnose / Fehler
    {{C::Memo42, C::Label42}, /* power stage temperature */ "++-++++++"},
    {{C::Memo43, C::Label47}, /* control voltage */ "++-++++-+"},
    {{C::Memo44, C::Label48}, /* power stage voltage */ "++-++++++"},
    {{C::Memo45, C::Label49}, /* battery voltage */ "++-++++--"},
    {{C::Memo46, C::Label50}, /* motor current */ "++-++++++"},
    {{C::Memo35, C::Label39}, /* encoder resolution */ "++-+++--+"},
    {{C::Label114, C::Memo90}, /* digital inputs */ "+---++-++"},
    {{C::Label166, C::Memo152}, /* digital output */ "--------+"},
    {{C::Label167, C::Memo153}, /* virtual motor temperature */ "--------+"},
    {{C::Label168, C::Memo154}, /* overload */ "--------+"},
    // Einstellungen
    {{C::Button38}, /* display parameters to basic state */ "++-+----+"},
};

// Tab pages of the "Motorparameter" notebook that some models lack.
const AvailabilityRow kTabRows[] = {
    {{C::TabSheet11}, /* Visualisierung */ "++++----+"},
    {{C::TabSheet12}, /* Optionen */ "++++++--+"},
    {{C::TabSheet14}, /* PCM */ "--------+"},
};

// The pages of PageControl2 in tab order.
constexpr std::array kParameterPages = {C::TabSheet7,  C::TabSheet8,  C::TabSheet9,  C::TabSheet10,
                                        C::TabSheet11, C::TabSheet12, C::TabSheet13, C::TabSheet14};

struct BusType {
  bool ethernetIp = false;
  bool profinet = false;
};

// The field-bus type that identification read (the text after "Bus").
BusType busType(const Kinexa& k) {
  const char* bus = k.link.identityBuffer[driveProfile(k.link.modelCode).busTypeRow].data();
  const bool profinet = std::memcmp(bus, "EPN", 3) == 0;
  return {std::memcmp(bus, "EIP", 3) == 0, profinet};
}

bool cellOn(char cell, BusType bus) {
  switch (cell) {
    case '+':
      return true;
    case 'E':
      return bus.ethernetIp || bus.profinet;
    case 'P':
      return bus.profinet;
    default:
      return false;
  }
}

void applyColumn(Kinexa& k, int column, BusType bus) {
  for (const AvailabilityRow& row : kControlRows)
    for (ControlId id : row.controls) k.window.setEnabled(id, cellOn(row.cells[column], bus));
  for (const AvailabilityRow& row : kTabRows)
    for (ControlId id : row.controls) k.window.setTabVisible(id, cellOn(row.cells[column], bus));
}

bool pageShown(const Kinexa& k, ControlId page) {
  const ControlState& state = k.window.state(page);
  return state.tabVisible && state.visible;
}

// The page behind PageControl2's tab index, which counts shown pages only. An index past
// the shown pages is left from a last page whose tab went before (identification hides
// "PCM" on its own): it stands for that last page.
std::optional<std::size_t> activeParameterPage(const Kinexa& k) {
  int shown = k.window.state(C::PageControl2).itemIndex;
  if (shown < 0) return std::nullopt;
  for (std::size_t i = 0; i < kParameterPages.size(); ++i) {
    if (!pageShown(k, kParameterPages[i])) continue;
    if (shown-- == 0) return i;
  }
  return kParameterPages.size() - 1;
}

// Keeps the notebook on the page it showed, as its tabs come and go before it. When that
// page's own tab went, the next shown page takes its place, or the last one.
void keepActiveParameterPage(Kinexa& k, std::optional<std::size_t> page) {
  if (!page) return;
  std::optional<std::size_t> target;
  for (std::size_t i = *page; i < kParameterPages.size() && !target; ++i)
    if (pageShown(k, kParameterPages[i])) target = i;
  for (std::size_t i = *page; i-- > 0 && !target;)
    if (pageShown(k, kParameterPages[i])) target = i;
  if (!target) return;
  int index = 0;
  for (std::size_t i = 0; i < *target; ++i) index += pageShown(k, kParameterPages[i]) ? 1 : 0;
  k.window.setItemIndex(C::PageControl2, index);
}

}  // namespace

void applyModelControls(Kinexa& k) {
  const std::optional<std::size_t> page = activeParameterPage(k);
  const BusType bus = busType(k);
  for (ControlId id : kAlwaysEnabled) k.window.setEnabled(id, true);
  applyColumn(k, 0, bus);
  const int model = k.link.modelCode;
  if (model >= 1 && model <= 8) applyColumn(k, model, bus);
  keepActiveParameterPage(k, page);
}

}  // namespace kinexa
