#include "link/link_view.h"

#include <cstdio>

#include "link/drive_link.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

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
