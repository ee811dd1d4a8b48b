#include "app/main_window.h"

#include <algorithm>
#include <array>

#include "app/settings.h"
#include "app/texts.h"
#include "app/window_design.h"
#include "base/bilingual_text.h"
#include "diag/diagnosis_page.h"
#include "files/file_handlers.h"
#include "link/drive_link.h"
#include "link/link_view.h"
#include "link/requests.h"
#include "params/write_handlers.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"
#include "record/record_pages.h"
#include "report/report_export.h"
#include "state/kinexa.h"
#include "ui/drive_picture.h"

namespace kinexa {

namespace {

using C = ControlId;

// The disclaimer of the start panel, shown in both languages side by side (Windows-1252).
constexpr BilingualText<320> kDisclaimer{
    "Dieses Programm dient der Inbetriebnahme und dem Service der Antriebe.\r\n"
    "Parameter\xE4nderungen und Fahrbefehle wirken sofort auf den Antrieb.\r\n"
    "Vor jeder Bewegung ist sicherzustellen, dass niemand gef\xE4hrdet wird.\r\n"
    "Die Nutzung erfolgt auf eigene Verantwortung.",
    "This program serves the commissioning and service of the drives.\r\n"
    "Parameter changes and motion commands act on the drive at once.\r\n"
    "Before any movement make sure that nobody can be endangered.\r\n"
    "Use it at your own responsibility."};

constexpr std::array kPrintButtons = {C::BitBtn1, C::BitBtn2, C::BitBtn3,
                                      C::BitBtn4, C::BitBtn5, C::BitBtn6};

// The 65 memo fields the operator types values into.
constexpr std::array kEntryMemos = {
    C::Memo51,  C::Memo52,  C::Memo54,  C::Memo55,  C::Memo56,  C::Memo57,  C::Memo58,  C::Memo59,
    C::Memo60,  C::Memo61,  C::Memo62,  C::Memo63,  C::Memo64,  C::Memo65,  C::Memo66,  C::Memo67,
    C::Memo68,  C::Memo69,  C::Memo70,  C::Memo71,  C::Memo72,  C::Memo73,  C::Memo74,  C::Memo75,
    C::Memo76,  C::Memo77,  C::Memo78,  C::Memo79,  C::Memo84,  C::Memo86,  C::Memo88,  C::Memo100,
    C::Memo101, C::Memo102, C::Memo103, C::Memo104, C::Memo105, C::Memo106, C::Memo107, C::Memo112,
    C::Memo113, C::Memo114, C::Memo115, C::Memo120, C::Memo121, C::Memo122, C::Memo123, C::Memo128,
    C::Memo129, C::Memo130, C::Memo131, C::Memo136, C::Memo137, C::Memo138, C::Memo139, C::Memo144,
    C::Memo145, C::Memo146, C::Memo147, C::Memo160, C::Memo161, C::Memo162, C::Memo163, C::Memo164,
    C::Memo168,
};
// The array takes its size from the list above, so an id dropped or added by mistake stops the
// build here.
static_assert(kEntryMemos.size() == 65);

// The status lines of the "Systemstatus" group, top to bottom.
constexpr std::array kStatusLines = {C::Label100, C::Label101, C::Label102, C::Label53,
                                     C::Label54,  C::Label55,  C::Label56,  C::Label57,
                                     C::Label58,  C::Label59,  C::Label60,  C::Label61,
                                     C::Label62,  C::Label63,  C::Label64,  C::Label65};

// Changes a copy of the geometry and writes it back whole, so width and height survive the move.
void moveTo(Kinexa& k, ControlId id, int left, int top) {
  Geometry g = k.window.state(id).geometry;
  g.left = left;
  g.top = top;
  k.window.setGeometry(id, g);
}

// Nothing is printed unless the printer setup returns true.
void printWindow(Kinexa& k) {
  if (k.dialogs->printerSetup()) k.dialogs->printWindow();
}

void bindShellHandlers(Kinexa& k) {
  WindowModel& w = k.window;
  w.bind(C::ComboBox2, ControlEvent::Change, [&k] {
    // Typed text that names no port leaves the port as it was.
    const int index = k.window.state(C::ComboBox2).itemIndex;
    if (index >= 0) k.settings.comPortIndex = index;
  });
  w.bind(C::ComboBox1, ControlEvent::Change, [&k] {
    const int index = k.window.state(C::ComboBox1).itemIndex;
    // Without this return, text that names no language would reach validLanguageIndex, which turns
    // -1 into 0 and would switch the window to language 0.
    if (index < 0) return;
    k.settings.languageIndex = validLanguageIndex(index);
    applyLanguage(k);
  });
  w.bind(C::Button53, ControlEvent::Click, [&k] { k.window.setVisible(C::Panel1, false); });
  // The page the operator brings on show is kept as a value: the poll asks it, not the
  // notebook's index, which counts only the tabs shown.
  w.bind(kMainPageControl, ControlEvent::Change, [&k] {
    ControlId sheet{};
    if (!k.window.sheetOnShow(kMainPageControl, sheet)) return;
    // The position in kMainPageSheets is the MainPage value, so table and enumeration must keep
    // the same order. A sheet that is not in the table leaves the page as it was.
    for (std::size_t i = 0; i < std::size(kMainPageSheets); ++i)
      if (kMainPageSheets[i] == sheet) k.input.page = static_cast<MainPage>(i);
  });
  for (ControlId button : kPrintButtons)
    w.bind(button, ControlEvent::Click, [&k] { printWindow(k); });
}

}  // namespace

void createMainWindow(Kinexa& k) {
  WindowModel& w = k.window;
  k.shell.applyLanguage = applyLanguage;
  // Binding comes before loadSettings because restoring the diagram check box there can fire its
  // click handler.
  bindShellHandlers(k);
  bindParameterHandlers(k);
  bindOperatorHandlers(k);
  bindParameterFileHandlers(k);
  bindDiagnosisHandlers(k);
  bindRecordHandlers(k);
  bindReportHandlers(k);
  loadSettings(k);
  // Needs the language index that loadSettings has just set. After a fallback to the defaults this
  // call is also what selects the language in its list.
  applyLanguage(k);
  showRecordPages(k);
  // loadSettings chooses the first page only when it could read the file, so the page is set here
  // for both outcomes.
  w.setItemIndex(kMainPageControl, 0);
  k.input.page = MainPage::Positioning;
  w.setTimer(C::Timer1, true, 100);
  // All model pictures share the place of the first.
  const Geometry first = w.state(driveProfile(1).picture).geometry;
  // Only the left edge is taken from the first picture; each picture keeps its own top.
  for (const DriveProfile& profile : identifiableModels())
    moveTo(k, profile.picture, first.left, w.state(profile.picture).geometry.top);
  // Each model's picture under its name; the start panel's under the tool's.
  for (const DriveProfile& profile : identifiableModels())
    drawDrivePicture(w.drawPicture(profile.picture), profile.name);
  for (ControlId picture : {C::Image10, C::Image11})
    drawDrivePicture(w.drawPicture(picture), "Kinexa");
  for (ControlId memo : kEntryMemos) w.setCaption(memo, "0");
  showPortState(k);  // the device behind each port in the port list's tooltip
  w.setChecked(C::CheckBox1, false);
  w.setCaption(C::Form1, kWindowTitle);
  const Geometry client = w.state(C::Form1).geometry;
  // Takes 0, 0 and the form's size, not the form's whole geometry, whose left and top are the
  // place of the window itself (10, 10 by default).
  w.setGeometry(C::Panel1, {0, 0, client.width, client.height});
  w.setVisible(C::Panel1, true);
  w.setCaption(C::Label118, std::string(kDisclaimer.view(0)));
  w.setCaption(C::Label119, std::string(kDisclaimer.view(1)));
  // Line i gets the top 32 + 24 * i: the first stands at 32, the second at 56, the sixteenth at
  // 392.
  for (std::size_t i = 0; i < kStatusLines.size(); ++i)
    moveTo(k, kStatusLines[i], w.state(kStatusLines[i]).geometry.left,
           32 + 24 * static_cast<int>(i));
}

void coverWithStartPanel(WindowModel& w) {
  w.setVisible(kStartPanel, true);
  w.setCover(kStartPanel, kStartPanelButton);
}

void timerTick(Kinexa& k) {
  driveLinkTick(k);
}

Status closeMainWindow(Kinexa& k) {
  purgeReceive(k.port);
  closePort(k.port);
  // Only this close's result is said: an earlier save's reason is no longer true.
  k.settingsError.clear();
  // No settings file named (kinexa-cli without one) is nothing that failed.
  if (k.settingsPath.empty()) return okStatus();
  return saveSettings(k);
}

bool runNextTick(Kinexa& k, TickSchedule& schedule) {
  const ControlState& timer = k.window.state(ControlId::Timer1);
  followTimer(schedule, timer.enabled, timer.interval, k.clock.nowUs());
  // Has to stand before the sleep: kNotDue marks a timer that is off and is no time to wait for.
  if (nextDueUs(schedule) == TickSchedule::kNotDue) return false;
  k.clock.sleepUntilUs(nextDueUs(schedule));
  timerTick(k);
  // The state is fetched again because the tick itself may switch the timer or change its
  // interval, and the schedule must go on from the new values.
  const ControlState& after = k.window.state(ControlId::Timer1);
  tickDone(schedule, after.enabled, after.interval, k.clock.nowUs());
  return true;
}

// The schedule is local, so its timing starts afresh with each call. The run ends early once the
// timer is off.
void runTicks(Kinexa& k, int count) {
  TickSchedule schedule;
  for (int i = 0; i < count; ++i)
    if (!runNextTick(k, schedule)) return;
}

}  // namespace kinexa
