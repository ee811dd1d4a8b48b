/*
 * Turns the state of the link, the port and the live values into captions, status texts and
 * enabled or grey fields. Panel 1 of the status bar is shared by the identity line, the port
 * failure and the request notes, each overwriting the last; showRequestNote decides when a note
 * gives way to the next one or to the identity line. showLiveness greys all live fields when the
 * values are not current, and otherwise enables the common ones and lets showUnknownValues grey
 * those whose last read failed. Most functions here only build text, which the show functions then
 * put into the window.
 */
#include "link/link_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/bilingual_text.h"
#include "base/number_text.h"
#include "diag/diagnostic_values.h"
#include "link/drive_link.h"
#include "platform/network_port.h"
#include "platform/port_advice.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"
#include "state/request_queue.h"

namespace kinexa {

namespace {

using C = ControlId;

// Enabled for every model while the values are current, unlike the diagnostic ones below, which
// showLiveness leaves as the model's controls set them.
constexpr std::array kLiveFields = {
    C::Memo1,   C::Memo47,  C::Memo2,   C::Label100, C::Label101, C::Label102, C::Label53,
    C::Label54, C::Label55, C::Label56, C::Label57,  C::Label58,  C::Label59,  C::Label60,
    C::Label61, C::Label62, C::Label63, C::Label64,  C::Label65,
};

// The diagnostic values: which of them a model has, the model's controls decide.
constexpr std::array kDiagnosticValueFields = {C::Memo42,  C::Memo43,  C::Memo44,
                                               C::Memo45,  C::Memo46,  C::Memo90,
                                               C::Memo152, C::Memo153, C::Memo154};

// Both lists joined at compile time, 19 and 9 fields, with the size taken from them. Being static,
// the array can also be handed out as a span by liveValueFields.
constexpr auto kAllLiveFields = [] {
  std::array<ControlId, kLiveFields.size() + kDiagnosticValueFields.size()> all{};
  std::size_t i = 0;
  for (ControlId id : kLiveFields) all[i++] = id;
  for (ControlId id : kDiagnosticValueFields) all[i++] = id;
  return all;
}();

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  // A longer result is cut to 63 characters and still ends in a zero.
  char text[64];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

}  // namespace

// Compares pictures and not model codes, since profiles may share a picture: by code, a later
// profile with the same picture would hide it again.
void showModelPicture(Kinexa& k) {
  const ControlId shown = driveProfile(k.link.modelCode).picture;
  for (const DriveProfile& profile : identifiableModels())
    k.window.setVisible(profile.picture, profile.picture == shown);
}

void showIdentityLine(Kinexa& k) {
  k.window.setPanelText(kStatusBar, 1, buildIdentityLine(k));
}

std::string positionText(const Kinexa& k) {
  static constexpr double kScale[] = {1, 0.1, 0.01, 0.001, 0.0001};
  int decimals = k.params.positionDecimals;
  // Another digit can only come from a drive parameter: show whole units then.
  if (decimals < 0 || decimals > 4) decimals = 0;
  // " %+7.*f  ", with a decimal point whatever the process locale.
  std::string text(1, ' ');
  // A position of 12345 with 2 decimals becomes 123.45 and is shown as " +123.45  ".
  text += formatFixedField(k.live.livePosition * kScale[decimals], 7, decimals, true);
  return text.append(2, ' ');
}

namespace {

std::string failureText(const SerialPort& port) {
  return "  cannot open " + shownPortPath(port.lastOpenPath) + ": " + port.lastOpen.text +
         "; still searching";
}

}  // namespace

// An empty text stands for a port that opened, which is what showPortState tests.
std::string openFailureText(const Kinexa& k) {
  return k.port.lastOpen.ok() ? std::string() : failureText(k.port);
}

// `chosen` counts from 0 while `last` is a number of entries, so choosing index 11 keeps at least
// "COM 12" in the list. An index out of range is ignored. The list has no gaps: if a device sits
// at a high number, the numbers below it are offered too, so that entry i is always COM i + 1.
void offerComPorts(Kinexa& k, int chosen) {
  int last =
      std::max(kAlwaysOfferedComPorts, chosen >= 0 && chosen < kComPortCount ? chosen + 1 : 0);
  for (int i = kAlwaysOfferedComPorts; i < kComPortCount; ++i)
    if (!k.port.comDevices[static_cast<std::size_t>(i)].empty()) last = std::max(last, i + 1);
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(last));
  for (int n = 1; n <= last; ++n) items.push_back("COM " + std::to_string(n));
  // The items are set only when they differ, so a repeated call does not disturb the list.
  if (items != k.window.state(kPortList).items) k.window.setItems(kPortList, std::move(items));
}

std::string comPortsText(const Kinexa& k) {
  std::string text;
  for (int i = 0; i < kComPortCount; ++i) {
    const std::string& path = k.port.comDevices[i];
    // The ports that are always offered appear even without a device, marked as such; those above
    // them appear only with one.
    if (i >= kAlwaysOfferedComPorts && path.empty()) continue;
    if (!text.empty()) text += '\n';
    text += "COM " + std::to_string(i + 1) + " = " +
            (path.empty() ? "(no device)" : shownPortPath(path));
    if (!path.empty() && !k.port.comDescriptions[i].empty())
      text += "  (" + k.port.comDescriptions[i] + ")";
  }
  // A device the system has beyond them is named with the line that offers it.
  for (const std::string& device : k.port.unofferedDevices)
    text += "\nnot offered: " + shownPortPath(device) +
            " (a line \"COM N = " + shownPortPath(device) +
            "\" in the ports file offers it, N from 1 to " + std::to_string(kComPortCount) + ")";
  if (!k.port.lastOpen.ok()) {
    text += "\n\ncannot open " + shownPortPath(k.port.lastOpenPath) + ": " + k.port.lastOpen.text;
    // What to do about it, in this system's terms and the operator's language.
    PortAdvice advice = PortAdvice::Missing;
    // Absent keeps the advice set above and InUse asks for the holder of the port. For any other
    // failure the error text stands alone, without advice.
    switch (k.port.lastOpen.code) {
      case StatusCode::Absent:
        break;
      case StatusCode::InUse:
        advice = PortAdvice::FindHolder;
        break;
      default:
        return text;
    }
    text += '\n';
    text += portAdvice(advice, k.port.lastOpenPath, k.settings.languageIndex);
  }
  return text;
}

void showPortState(Kinexa& k) {
  const std::string failure = openFailureText(k);
  if (!failure.empty()) {
    k.window.setPanelText(kStatusBar, 1, failure);
  } else if (k.window.panelText(kStatusBar, 1) == failureText(k.port)) {
    k.window.setPanelText(kStatusBar, 1, "");  // the failure shown is over
  }
  // The hint is renewed after success and failure alike, because it lists the ports as well as the
  // last error.
  k.window.setHint(kPortList, comPortsText(k));
}

namespace {

using RequestText = BilingualText<40>;

struct RequestName {
  LinkPhase request;
  RequestText name;
};

// The German text comes first, in Windows-1252 bytes. Some literals are split after \xFC because a
// hex escape takes in every hex digit that follows, and the "c" of "cksetzen" is one. A phase that
// is not listed, such as ReadSetPoint, is named by kAnyRequest.
constexpr RequestName kRequestNames[] = {
    {LinkPhase::SendSetPoint, {"Sollwert", "Set-point"}},
    {LinkPhase::Start, {"Start", "Start"}},
    {LinkPhase::Stop, {"Stopp", "Stop"}},
    {LinkPhase::FastStop, {"Schnellstopp", "Fast Stop"}},
    {LinkPhase::DirectionPositive, {"Drehrichtung i", "Direction i"}},
    {LinkPhase::DirectionNegative, {"Drehrichtung e", "Direction e"}},
    {LinkPhase::PositioningMode, {"Positioniermodus", "Positioning mode"}},
    {LinkPhase::SpeedMode, {"Drehzahlmodus", "Speed mode"}},
    {LinkPhase::PositionDirect, {"Direkt", "Direct positioning"}},
    {LinkPhase::PositionLoopPositive, {"Schleife positiv", "Loop positive"}},
    {LinkPhase::PositionLoopNegative, {"Schleife negativ", "Loop negative"}},
    {LinkPhase::ReleaseMotor, {"M. freischalten", "Release motor"}},
    {LinkPhase::ResetFailure,
     {"St\xF6rung zur\xFC"
      "cksetzen",
      "Reset failure"}},
    {LinkPhase::ClearFailureMemory, {"St\xF6rungsspeicher l\xF6schen", "Clear failure memory"}},
    {LinkPhase::ResetAllParameters,
     {"Alle Parameter zur\xFC"
      "cksetzen",
      "Reset all parameters"}},
    {LinkPhase::ResetStandardParameters,
     {"Standardparameter zur\xFC"
      "cksetzen",
      "Reset standard parameters"}},
    {LinkPhase::ResetControllerParameters,
     {"Reglerparameter zur\xFC"
      "cksetzen",
      "Reset controller parameters"}},
    {LinkPhase::ResetDisplayParameters,
     {"Displayparameter zur\xFC"
      "cksetzen",
      "Reset display parameters"}},
    {LinkPhase::Calibrate, {"Antrieb kalibrieren", "Calibrate"}},
    {LinkPhase::SoftwareReset, {"Softwarereset", "Software reset"}},
    {LinkPhase::SendEWrite, {"Parameter schreiben", "Parameter write"}},
    {LinkPhase::SendGWrite, {"Parameter schreiben", "Parameter write"}},
};

constexpr RequestText kAnyRequest = {"Auftrag", "Request"};

// The texts of the notes: the request's name stands at "%1", another's at "%2", a count or a
// value at "%3", the drive's reply at "%4".
constexpr BilingualText<70> kWaitsNote = {"  %1 wartet, bis es an der Reihe ist",
                                          "  %1 waits for its turn"};
constexpr BilingualText<70> kDroppedNote = {"  %1 verworfen: %2 geht vor",
                                            "  %1 dropped: %2 goes first"};
constexpr BilingualText<70> kDroppedAfterRefusalNote = {"  %1 verworfen: %2 wurde abgelehnt",
                                                        "  %1 dropped: %2 was refused"};
constexpr BilingualText<70> kQueueFullNote = {"  %1 abgelehnt: es warten schon %3 Auftr\xE4ge",
                                              "  %1 refused: %3 requests wait already"};
constexpr BilingualText<70> kRefusedNote = {"  %1 %3 vom Antrieb abgelehnt: %4",
                                            "  %1 %3 refused by the drive: %4"};
constexpr BilingualText<70> kNotHeldNote = {"  %1 %3: der Antrieb h\xE4lt %4",
                                            "  %1 %3: the drive holds %4"};
// Appended to a refusal that also dropped another request. It is filled by a call of its own, so
// its "%1" is the dropped request and not the refused one.
constexpr BilingualText<30> kAlsoDropped = {"; %1 verworfen", "; %1 dropped"};

// The order of the list passed to fillText is the numbering of the placeholders. Without another
// request the second entry is the general word of kAnyRequest, which does not show as long as the
// pattern has no "%2".
std::string noteText(const Kinexa& k, const BilingualText<70>& note, LinkPhase request,
                     LinkPhase other = kNoRequest, const std::string& value = {},
                     const std::string& reply = {}) {
  const int language = k.settings.languageIndex;
  return fillText(note, language,
                  {requestName(request, language), requestName(other, language), value, reply});
}

void showNote(Kinexa& k, const std::string& text, LinkPhase noted) {
  // A text that belongs to no waiting request is shown as a message. The others are tied to their
  // request: noteUntilUs of 0 means no time limit, and the note stays until the request no longer
  // waits.
  if (noted == kNoRequest) return showMessage(k, text);
  k.window.setPanelText(kStatusBar, 1, text);
  k.link.notedRequest = noted;
  k.link.noteUntilUs = 0;
}

}  // namespace

std::string requestName(LinkPhase request, int languageIndex) {
  for (const RequestName& entry : kRequestNames)
    if (entry.request == request) return std::string(entry.name.view(languageIndex));
  return std::string(kAnyRequest.view(languageIndex));
}

std::string requestNoteText(const Kinexa& k, LinkPhase request) {
  return noteText(k, kWaitsNote, request);
}

std::string replyText(std::string_view reply) {
  std::string text;
  for (char c : reply) {
    if (c == '\r' || c == '\n' || c == '\0') continue;
    // The comparison needs the unsigned value: where char is signed, bytes from 0x80 on would be
    // negative, count as control characters and turn into '?'. As it is, "E" followed by 0x01 and
    // a carriage return gives "E?".
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  // The dash keeps a note from ending in nothing after its colon when the reply was empty or held
  // only line ends.
  return text.empty() ? std::string("-") : text;
}

// Each kind uses only the members of the note that its pattern has a place for, so the rest may be
// left unset.
std::string requestNoteText(const Kinexa& k, const RequestNote& note) {
  switch (note.kind) {
    case RequestNoteKind::None:
      return {};
    case RequestNoteKind::Waits:
      return noteText(k, kWaitsNote, note.request);
    case RequestNoteKind::Dropped:
      return noteText(k, kDroppedNote, note.request, note.other);
    case RequestNoteKind::DroppedAfterRefusal:
      return noteText(k, kDroppedAfterRefusalNote, note.request, note.other);
    case RequestNoteKind::QueueFull:
      return noteText(k, kQueueFullNote, note.request, kNoRequest,
                      std::to_string(kWaitingRequestLimit));
    case RequestNoteKind::NotHeld:
      return noteText(k, kNotHeldNote, note.request, kNoRequest, note.command,
                      replyText(note.reply));
    case RequestNoteKind::Refused: {
      std::string text =
          noteText(k, kRefusedNote, note.request, kNoRequest, note.command, replyText(note.reply));
      // With Start as the other request and an empty reply, the English note ends in "refused by
      // the drive: -; Start dropped".
      if (note.other != kNoRequest) {
        const int language = k.settings.languageIndex;
        text += fillText(kAlsoDropped, language, {requestName(note.other, language)});
      }
      return text;
    }
  }
  return {};
}

void showRequestNote(Kinexa& k) {
  LinkState& link = k.link;
  // A new note goes first and replaces even a message whose time is not over. Only a Waits note is
  // tied to its request; the other kinds are shown as messages.
  if (link.unshownNote.kind != RequestNoteKind::None) {
    const RequestNote& note = link.unshownNote;
    const bool waiting = note.kind == RequestNoteKind::Waits;
    showNote(k, requestNoteText(k, note), waiting ? note.request : kNoRequest);
    // Cleared only after showing, because `note` refers to this very object.
    link.unshownNote = {};
    return;
  }
  // A time limit takes precedence over the queue: while it runs the text stays, and once the clock
  // reaches it the code below picks what comes next.
  if (link.noteUntilUs != 0) {
    if (k.clock.nowUs() < link.noteUntilUs) return;  // a message still being read
    link.noteUntilUs = 0;
  } else if (link.notedRequest == kNoRequest || requestWaits(link, link.notedRequest)) {
    return;  // nothing noted, or the noted request still waits
  }
  // Reached when a message has run out or the noted request has left the queue.
  link.notedRequest = kNoRequest;
  // The next request that waits is noted in its place; with none, the identity line is back.
  if (link.pendingRequest != kNoRequest)
    return showNote(k, noteText(k, kWaitsNote, link.pendingRequest), link.pendingRequest);
  showIdentityLine(k);
}

std::span<const ControlId> liveValueFields() {
  return kAllLiveFields;
}

// The model code alone is not enough: the probe sets it before the identity rows are read, so
// Identify has to be excluded by name.
bool liveValuesCurrent(const Kinexa& k) {
  const LinkPhase phase = k.link.linkPhase;
  // The active terminal suspends the link: nothing is read while it has the line.
  return k.link.modelCode != 0 && !isSearchPhase(phase) && phase != LinkPhase::Identify &&
         k.link.terminalMode != 1;
}

void showLiveness(Kinexa& k) {
  if (!liveValuesCurrent(k)) {
    // Every tick, since identification enables the diagnostic values of its model.
    for (ControlId id : kAllLiveFields) k.window.setEnabled(id, false);
    return;
  }
  // Identification has just enabled the diagnostic values its model has.
  for (ControlId id : kLiveFields) k.window.setEnabled(id, true);
  // Has to follow the loop, which would otherwise enable fields whose last read was refused.
  showUnknownValues(k);
}

namespace {

// The fields of each poll value; a value whose last read failed keeps its last reading, grey
// as after a lost link, until it is read again.
struct ValueFields {
  // The bit that stands for this value in k.live.refusedReads.
  unsigned value;
  std::array<ControlId, 16> fields;
  // The array has room for the 16 status labels; entries from `count` on are only zero-filled and
  // must not reach the window.
  int count;
};

constexpr ValueFields kValueFields[] = {
    {kRefusedPosition, {kPositionField}, 1},
    {kRefusedSpeed, {kSpeedField}, 1},
    {kRefusedCurrent, {kMotorCurrentField}, 1},
    {kRefusedVoltage, {kPowerStageVoltageField}, 1},
    {kRefusedStatus,
     {C::Label100, C::Label101, C::Label102, C::Label53, C::Label54, C::Label55, C::Label56,
      C::Label57, C::Label58, C::Label59, C::Label60, C::Label61, C::Label62, C::Label63,
      C::Label64, C::Label65},
     16},
};

}  // namespace

// Greys the fields of each value whose bit is set in refusedReads and enables those of the others.
void showUnknownValues(Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const unsigned unknown = k.live.refusedReads;
  for (const ValueFields& entry : kValueFields) {
    const bool known = (unknown & entry.value) == 0;
    // The diagnostic fields are the model's: enabled again only where the model reads them.
    if (known && entry.value == kRefusedCurrent && !hasValue(profile.current)) continue;
    if (known && entry.value == kRefusedVoltage && !hasValue(profile.voltage)) continue;
    for (int i = 0; i < entry.count; ++i) k.window.setEnabled(entry.fields[i], known);
  }
}

void showPosition(Kinexa& k) {
  k.window.setCaption(kPositionField, positionText(k));
}

void showSpeed(Kinexa& k) {
  // The sign counts towards the width of 4: 5 gives "  +5  ", while -1500 takes five characters
  // and widens the text instead of being cut.
  k.window.setCaption(kSpeedField, format("%+4d  ", k.live.liveSpeed));
}

// Current and voltage are also diagnostic values, so their source is noted as shown before the
// caption is set; position and speed have no such step.
void showCurrent(Kinexa& k) {
  noteLiveValueShown(k, DiagnosticSource::LiveCurrent);
  k.window.setCaption(kMotorCurrentField, liveCurrentText(k.live.liveCurrent));
}

void showVoltage(Kinexa& k) {
  noteLiveValueShown(k, DiagnosticSource::LiveVoltage);
  k.window.setCaption(kPowerStageVoltageField, liveVoltageText(k.live.liveVoltage));
}

}  // namespace kinexa
