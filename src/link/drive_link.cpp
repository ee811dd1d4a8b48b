#include "link/drive_link.h"

#include <algorithm>
#include <cstring>

#include "app/kinexa.h"
#include "app/window_design.h"
#include "diag/terminal.h"
#include "link/poll.h"
#include "link/requests.h"
#include "params/model_controls.h"
#include "params/readout.h"

namespace kinexa {

namespace {

constexpr std::array<DriveModel, 8> kModels = {{
    {1, "QM11", 4, 6},
    {2, "QM12", 4, 3},
    {3, "QM13", 4, 6},
    {4, "QM14", 4, 6},
    {5, "QM15", 4, 6},
    {6, "QM16LV", 6, 5},
    {7, "QM17TS", 6, 5},
    {8, "QM18", 4, 8},
}};

constexpr std::array<ControlId, 8> kModelPictures = {
    ControlId::Image3, ControlId::Image4, ControlId::Image5, ControlId::Image6,
    ControlId::Image7, ControlId::Image8, ControlId::Image9, ControlId::Image12,
};

constexpr std::array<int, 7> kSearchBaudRates = {0, 9600, 19200, 38400, 57600, 115200, 115200};

// One piece of the identity line: a literal, then identification row `row` cut after
// at most `maxChars` characters.
struct IdentityField {
  const char* label;
  int row;
  int maxChars;
};

struct IdentityLayout {
  unsigned models;  // bit m-1 set: the layout of model m
  std::array<IdentityField, 8> fields;
  int fieldCount;
};

constexpr unsigned model(int code) {
  return 1u << (code - 1);
}

constexpr std::array<IdentityLayout, 6> kIdentityLayouts = {{
    {model(1) | model(3),
     {{{"  ", 0, 5},
       {"      FW ", 1, 5},
       {"    Disp ", 2, 8},
       {"    Bus ", 3, 8},
       {"    G ", 4, 5},
       {"    SN ", 5, 8},
       {"    Date ", 6, 8}}},
     7},
    {model(4) | model(5),
     {{{"  ", 0, 5},
       {"      FW ", 1, 5},
       {"    EC ", 2, 8},
       {"    Bus ", 3, 8},
       {"    G ", 4, 5},
       {"    SN ", 5, 8},
       {"    Date ", 6, 8}}},
     7},
    {model(2), {{{"  ", 0, 5}, {"      FW ", 1, 5}, {"    Bus ", 2, 8}, {"    G ", 3, 5}}}, 4},
    {model(6),
     {{{"  ", 0, 6},
       {"      FW ", 1, 5},
       {"    Bus ", 2, 8},
       {"    G ", 3, 5},
       {"     ", 4, 9},
       {"     ", 5, 9}}},
     6},
    {model(7),
     {{{"  ", 0, 8},
       {"      FW ", 1, 5},
       {"    ", 2, 8},
       {"    G ", 3, 8},
       {"    ENC ", 4, 5},
       {"     ", 5, 8}}},
     6},
    {model(8),
     {{{"  ", 0, 5},
       {"   FW ", 1, 5},
       {"   Disp ", 2, 8},
       {"   Bus ", 3, 8},
       {"   G ", 4, 5},
       {"   SN ", 5, 8},
       {"   Date ", 6, 8},
       {"   Opt. ", 8, 8}}},
     8},
}};

void setStatusText(Kinexa& k, const std::string& text) {
  k.window.setPanelText(ControlId::StatusBar1, 0, text);
}

void showModelPicture(Kinexa& k) {
  for (std::size_t i = 0; i < kModelPictures.size(); ++i)
    k.window.setVisible(kModelPictures[i], static_cast<int>(i) + 1 == k.link.modelCode);
}

void storeIdentityRow(Kinexa& k, int row) {
  auto& target = k.link.identityBuffer[row];
  std::copy_n(k.exchange.replyBuffer.begin(), kIdentityRowSize - 1, target.begin());
  target[kIdentityRowSize - 1] = '\0';
}

// Closes the port and goes back to the start of the search.
void restartSearch(Kinexa& k) {
  closePort(k.port);
  k.link.linkPhase = kPhaseStartSearch;
}

void startSearch(Kinexa& k) {
  setStatusText(k, "  Seaching... 9600 Baud");
  openDriveLink(k, 9600);
  k.link.pendingRequest = 0;
  k.exchange.ticksWaited = 0;
  k.link.linkPhase = kPhaseProbeFirst;
  k.exchange.exchangeOpen = 0;
  for (ControlId picture : kModelPictures) k.window.setVisible(picture, false);
  k.link.modelCode = 0;
  k.live.driveMoving = 0;
  k.cycle.cycleRunning = 0;
}

int identifyModel(const Kinexa& k) {
  const char* row0 = k.link.identityBuffer[0].data();
  for (const DriveModel& model : kModels)
    if (std::memcmp(row0, model.name, model.comparedChars) == 0) return model.modelCode;
  return 0;
}

void probe(Kinexa& k) {
  const int result = pollCommand(k, "a0", 10, kSearchTickLimit);
  if (result == kPollComplete) {
    k.exchange.exchangeOpen = 0;
    setStatusText(k, "  Reading motor type");
    k.link.linkPhase = kPhaseIdentify;
    storeIdentityRow(k, 0);
    k.link.modelCode = identifyModel(k);
    showModelPicture(k);
    if (k.link.modelCode == 0) k.link.linkPhase = kPhaseRestartSearch;
    k.window.setTabVisible(ControlId::TabSheet14, k.link.modelCode == 8);
    k.link.identityRow = 0;
    k.window.setTimerInterval(ControlId::Timer1, kFastIntervalMs);
  } else if (result == kPollTimedOut) {
    closePort(k.port);
    k.link.linkPhase += 1;
    k.exchange.exchangeOpen = 0;
    k.exchange.ticksWaited = 0;
    const int baudRate = searchBaudRate(k.link.linkPhase);
    openDriveLink(k, baudRate);
    setStatusText(k, "  Searching... " + std::to_string(baudRate) + " Baud");
  }
}

void readIdentityRow(Kinexa& k) {
  const int row = k.link.identityRow;
  std::string command = "a" + std::to_string(row);
  int replyLength = 10;
  if (k.link.modelCode == 6 && (row == 4 || row == 5)) {
    command = row == 4 ? "s11107" : "s11111";
    replyLength = 11;
  }
  const int result = pollCommand(k, command, replyLength, kSearchTickLimit);
  if (result == kPollComplete) {
    storeIdentityRow(k, std::min(row, kIdentityRows - 1));
    k.link.identityRow += 1;
    const DriveModel* model = findDriveModel(k.link.modelCode);
    if (model == nullptr || k.link.identityRow > model->lastIdentityRow) {
      k.link.linkPhase = kPhaseReadE;
      k.window.setPanelText(ControlId::StatusBar1, 1, buildIdentityLine(k));
      k.params.eIndex = 0;
      k.link.diagRow = 0;
      applyModelControls(k);
    }
    k.exchange.exchangeOpen = 0;
  } else if (result == kPollTimedOut) {
    restartSearch(k);
  }
}

}  // namespace

void unknownPhase(Kinexa& k) {
  // A phase without a step of its own: drop everything and search again.
  closePort(k.port);
  k.link.linkPhase = kPhaseStartSearch;
  k.exchange.exchangeOpen = 0;
}

const DriveModel* findDriveModel(int modelCode) {
  for (const DriveModel& model : kModels)
    if (model.modelCode == modelCode) return &model;
  return nullptr;
}

const char* modelName(int modelCode) {
  const DriveModel* model = findDriveModel(modelCode);
  return model == nullptr ? "" : model->name;
}

int searchBaudRate(int phase) {
  if (phase < 1 || phase >= static_cast<int>(kSearchBaudRates.size())) return 9600;
  return kSearchBaudRates[phase];
}

std::string identityRowText(const Kinexa& k, int row) {
  if (row < 0 || row >= kIdentityRows) return {};
  return std::string(k.link.identityBuffer[row].data());
}

std::string buildIdentityLine(const Kinexa& k) {
  std::string line;
  for (const IdentityLayout& layout : kIdentityLayouts) {
    if (k.link.modelCode < 1 || (layout.models & model(k.link.modelCode)) == 0) continue;
    for (int i = 0; i < layout.fieldCount; ++i) {
      const IdentityField& field = layout.fields[i];
      line += field.label;
      line += identityRowText(k, field.row).substr(0, field.maxChars);
    }
  }
  return line;
}

void driveLinkTick(Kinexa& k) {
  LinkState& link = k.link;
  if (link.terminalMode == 1) {
    terminalStep(k);
    return;
  }
  if (link.terminalMode > 1) {
    if (link.terminalMode == 2) purgeReceive(k.port);
    link.terminalMode -= 1;
  }
  k.exchange.ticksWaited += 1;
  if (link.delayTicks != 0) link.delayTicks -= 1;

  switch (link.linkPhase) {
    case kPhaseStartSearch:
      startSearch(k);
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      probe(k);
      break;
    case kPhaseRestartSearch:
      restartSearch(k);
      break;
    case kPhaseIdentify:
      readIdentityRow(k);
      break;
    case kPhaseReadE:
    case kPhaseReadG:
    case kPhaseReadGModel8:
      readOutStep(k);
      break;
    case kPhasePoll:
      pollTick(k);
      break;
    case 120:
    case 121:
    case 122:
    case 123:
    case 124:
    case 125:
    case 126:
    case 127:
    case 128:
    case 129:
    case 130:
    case 133:
    case 134:
    case 135:
    case 136:
    case 137:
    case 138:
    case 139:
    case 140:
    case 141:
    case 145:
      requestStep(k);
      break;
    case 150:
    case 151:
    case 152:
    case 154:
    case 155:
      diagnosisStep(k);
      break;
    case 210:
    case 211:
    case 220:
    case 221:
    case 222:
      parameterWriteStep(k);
      break;
    default:
      unknownPhase(k);
      break;
  }
}

}  // namespace kinexa
