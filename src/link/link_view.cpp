#include "link/link_view.h"

#include <array>
#include <cstdio>

#include "link/drive_link.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr std::array kLiveFields = {
    C::Memo1,   C::Memo47,  C::Memo2,   C::Label100, C::Label101, C::Label102, C::Label53,
    C::Label54, C::Label55, C::Label56, C::Label57,  C::Label58,  C::Label59,  C::Label60,
    C::Label61, C::Label62, C::Label63, C::Label64,  C::Label65,
};

// The diagnostic values: which of them a model has, the model's controls decide.
constexpr std::array kDiagnosticValueFields = {C::Memo42,  C::Memo43,  C::Memo44,
                                               C::Memo45,  C::Memo46,  C::Memo90,
                                               C::Memo152, C::Memo153, C::Memo154};

constexpr auto kAllLiveFields = [] {
  std::array<ControlId, kLiveFields.size() + kDiagnosticValueFields.size()> all{};
  std::size_t i = 0;
  for (ControlId id : kLiveFields) all[i++] = id;
  for (ControlId id : kDiagnosticValueFields) all[i++] = id;
  return all;
}();

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

}  // namespace

void showModelPicture(Kinexa& k) {
  const ControlId shown = driveProfile(k.link.modelCode).picture;
  for (const DriveProfile& profile : identifiableModels())
    k.window.setVisible(profile.picture, profile.picture == shown);
}

void showIdentityLine(Kinexa& k) {
  k.window.setPanelText(C::StatusBar1, 1, buildIdentityLine(k));
}

std::string positionText(const Kinexa& k) {
  static constexpr double kScale[] = {1, 0.1, 0.01, 0.001, 0.0001};
  int decimals = k.params.positionDecimals;
  // Another digit can only come from a drive parameter: show whole units then.
  if (decimals < 0 || decimals > 4) decimals = 0;
  return format(" %+7.*f  ", decimals, k.live.livePosition * kScale[decimals]);
}

namespace {

std::string failureText(const SerialPort& port) {
  return "  cannot open " + port.lastOpenPath + ": " + port.lastOpenError + "; still searching";
}

}  // namespace

std::string openFailureText(const Kinexa& k) {
  return k.port.lastOpenResult == 0 ? std::string() : failureText(k.port);
}

std::string comPortsText(const Kinexa& k) {
  std::string text;
  for (int i = 0; i < kComPortCount; ++i) {
    const std::string& path = k.port.comDevices[i];
    if (!text.empty()) text += '\n';
    text += "COM " + std::to_string(i + 1) + " = " + (path.empty() ? "(no device)" : path);
    if (!path.empty() && !k.port.comDescriptions[i].empty())
      text += "  (" + k.port.comDescriptions[i] + ")";
  }
  if (k.port.lastOpenResult != 0)
    text += "\n\ncannot open " + k.port.lastOpenPath + ": " + k.port.lastOpenError;
  return text;
}

void showPortState(Kinexa& k) {
  const std::string failure = openFailureText(k);
  if (!failure.empty()) {
    k.window.setPanelText(C::StatusBar1, 1, failure);
  } else if (k.window.panelText(C::StatusBar1, 1) == failureText(k.port)) {
    k.window.setPanelText(C::StatusBar1, 1, "");  // the failure shown is over
  }
  k.window.setHint(C::ComboBox2, comPortsText(k));
}

namespace {

constexpr const char* kWaitsText = " waits for its turn";

struct RequestName {
  LinkPhase request;
  const char* name;
};

constexpr RequestName kRequestNames[] = {
    {LinkPhase::SendSetPoint, "Set-point"},
    {LinkPhase::Start, "Start"},
    {LinkPhase::Stop, "Stop"},
    {LinkPhase::FastStop, "Fast Stop"},
    {LinkPhase::DirectionPositive, "Direction i"},
    {LinkPhase::DirectionNegative, "Direction e"},
    {LinkPhase::PositioningMode, "Positioning mode"},
    {LinkPhase::SpeedMode, "Speed mode"},
    {LinkPhase::PositionDirect, "Direct positioning"},
    {LinkPhase::PositionLoopPositive, "Loop positive"},
    {LinkPhase::PositionLoopNegative, "Loop negative"},
    {LinkPhase::ReleaseMotor, "Release motor"},
    {LinkPhase::ResetFailure, "Reset failure"},
    {LinkPhase::ClearFailureMemory, "Clear failure memory"},
    {LinkPhase::ResetAllParameters, "Reset all parameters"},
    {LinkPhase::ResetStandardParameters, "Reset standard parameters"},
    {LinkPhase::ResetControllerParameters, "Reset controller parameters"},
    {LinkPhase::ResetDisplayParameters, "Reset display parameters"},
    {LinkPhase::Calibrate, "Calibrate"},
    {LinkPhase::SoftwareReset, "Software reset"},
    {LinkPhase::SendEWrite, "Parameter write"},
    {LinkPhase::SendGWrite, "Parameter write"},
};

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

const char* requestName(LinkPhase request) {
  for (const RequestName& entry : kRequestNames)
    if (entry.request == request) return entry.name;
  return "Request";
}

std::string requestNoteText(LinkPhase request, LinkPhase replaced) {
  std::string text = std::string("  ") + requestName(request) + kWaitsText;
  if (replaced != kNoRequest && replaced != request)
    text += std::string(", in place of ") + requestName(replaced);
  return text;
}

void showRequestTaken(Kinexa& k, LinkPhase request, LinkPhase replaced) {
  k.window.setPanelText(C::StatusBar1, 1, requestNoteText(request, replaced));
}

void showRequestNote(Kinexa& k) {
  const std::string& shown = k.window.panelText(C::StatusBar1, 1);
  const LinkPhase waiting = k.link.pendingRequest;
  // A parameter write is left by the parameter pages' own handlers: noted here.
  const bool write = waiting == LinkPhase::SendEWrite || waiting == LinkPhase::SendGWrite;
  if (write && !startsWith(shown, requestNoteText(waiting))) {
    k.window.setPanelText(C::StatusBar1, 1, requestNoteText(waiting));
    return;
  }
  if (shown.find(kWaitsText) == std::string::npos) return;  // no note shown
  if (waiting != kNoRequest && startsWith(shown, requestNoteText(waiting))) return;  // still waits
  showIdentityLine(k);
}

std::span<const ControlId> liveValueFields() {
  return kAllLiveFields;
}

bool liveValuesCurrent(const Kinexa& k) {
  const LinkPhase phase = k.link.linkPhase;
  return k.link.modelCode != 0 && !isSearchPhase(phase) && phase != LinkPhase::Identify;
}

void showLiveness(Kinexa& k) {
  if (!liveValuesCurrent(k)) {
    // Every tick, since identification enables the diagnostic values of its model.
    for (ControlId id : kAllLiveFields) k.window.setEnabled(id, false);
    return;
  }
  // Identification has just enabled the diagnostic values its model has.
  for (ControlId id : kLiveFields) k.window.setEnabled(id, true);
  showUnknownValues(k);
}

namespace {

// The fields of each poll value; a value whose last read failed keeps its last reading, grey
// as after a lost link, until it is read again.
struct ValueFields {
  unsigned value;
  std::array<ControlId, 16> fields;
  int count;
};

constexpr ValueFields kValueFields[] = {
    {kRefusedPosition, {C::Memo1}, 1},
    {kRefusedSpeed, {C::Memo47}, 1},
    {kRefusedCurrent, {C::Memo46}, 1},
    {kRefusedVoltage, {C::Memo44}, 1},
    {kRefusedStatus,
     {C::Label100, C::Label101, C::Label102, C::Label53, C::Label54, C::Label55, C::Label56,
      C::Label57, C::Label58, C::Label59, C::Label60, C::Label61, C::Label62, C::Label63,
      C::Label64, C::Label65},
     16},
};

}  // namespace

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
  k.window.setCaption(C::Memo1, positionText(k));
}

void showSpeed(Kinexa& k) {
  k.window.setCaption(C::Memo47, format("%+4d  ", k.live.liveSpeed));
}

void showCurrent(Kinexa& k) {
  k.window.setCaption(C::Memo46, format("%6.0f mA ", static_cast<float>(k.live.liveCurrent)));
}

void showVoltage(Kinexa& k) {
  k.window.setCaption(C::Memo44, format("%6.1f V ", static_cast<float>(k.live.liveVoltage) * 0.1f));
}

}  // namespace kinexa
