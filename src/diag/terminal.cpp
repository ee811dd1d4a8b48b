#include "diag/terminal.h"

#include <array>
#include <string>

#include "protocol/exchange.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"
#include "state/request_queue.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kInputHeight = 50;  // Memo93 under Memo92, together the area of Memo91
constexpr char kCR = '\r';
constexpr char kLF = '\n';

constexpr std::array kFailureMemoryButtons = {kResetFailureButton, kClearFailuresButton,
                                              kFailureExportButton};
// Every main page but " Diagnose / Fehler ".
constexpr std::array kOtherPages = {C::TabSheet1, C::TabSheet2, C::TabSheet3, C::TabSheet4,
                                    C::TabSheet6};

void showTerminalFields(Kinexa& k, bool shown) {
  for (ControlId field : {kTerminalOutputField, kTerminalKeyField}) {
    k.window.setEnabled(field, shown);
    k.window.setVisible(field, shown);
  }
}

void startTerminal(Kinexa& k) {
  WindowModel& w = k.window;
  k.link.terminalMode = kTerminalStartTicks;
  k.link.terminalText.clear();
  leaveRequest(k, LinkPhase::Stop);  // the drive must rest while the link is away
  k.cycle.cycleRunning = 0;

  const Geometry area = w.state(kFailureMemoryField).geometry;
  const Geometry output = {area.left, area.top, area.width, area.height - kInputHeight};
  w.setGeometry(kTerminalOutputField, output);
  w.setGeometry(kTerminalKeyField, {area.left, area.top + output.height, area.width, kInputHeight});
  showTerminalFields(k, true);
  w.setCaption(kTerminalOutputField, "");
  w.setCaption(kTerminalKeyField, "");
  w.setFocus(kTerminalKeyField);

  w.setCaption(kTerminalButton, std::string(kTerminalStopText.view(k.settings.languageIndex)));
  for (ControlId button : kFailureMemoryButtons) w.setEnabled(button, false);
  for (ControlId page : kOtherPages) w.setTabVisible(page, false);
}

void endTerminal(Kinexa& k) {
  WindowModel& w = k.window;
  k.link.terminalMode = 0;
  showTerminalFields(k, false);  // their texts stay for the next look
  w.setCaption(kTerminalButton, std::string(kTerminalStartText.view(k.settings.languageIndex)));
  for (ControlId button : kFailureMemoryButtons) w.setEnabled(button, true);
  for (ControlId page : kOtherPages) w.setTabVisible(page, true);
}

// Appends the bytes to the terminal's text; when the text would outgrow its buffer, the
// oldest text gives way, never the newest.
void appendTerminalText(Kinexa& k, const std::string& bytes) {
  std::string& text = k.link.terminalText;
  text.append(bytes);
  if (text.size() > static_cast<std::size_t>(kTerminalTextLimit))
    text.erase(0, text.size() - kTerminalTextLimit);
}

// The link's last step before the terminal took over may have sent a command: its answer is
// the link's, not the operator's, and is dropped before the terminal reads or writes. The
// link sends that command again when the terminal ends.
void takeOverLine(Kinexa& k) {
  if (k.link.terminalMode != 1 || k.exchange.exchangeOpen == 0) return;
  purgeReceive(k.port);
  endExchange(k);
}

}  // namespace

void toggleTerminal(Kinexa& k) {
  if (k.link.terminalMode == 0) {
    startTerminal(k);
  } else {
    endTerminal(k);
  }
}

void terminalTick(Kinexa& k) {
  // Everything waiting at the start of the tick is taken, a chunk of at most
  // kTerminalChunkSize bytes at a time, so that a talkative drive never falls behind and no
  // byte is lost; what arrives meanwhile waits for the next tick. The chunks of one tick are
  // one piece of text: a CR at its very end gets the LF that starts the next answer on a new
  // line.
  takeOverLine(k);
  std::string received;
  int left = queuedByteCount(k.port);
  while (left > 0) {
    const int chunk = left < kTerminalChunkSize ? left : kTerminalChunkSize;
    int taken = 0;
    for (; taken < chunk; ++taken) {
      const int byte = readByte(k.port);
      if (byte < 0) break;
      // A zero byte would end the field's text: it is not shown.
      if (byte != 0) received.push_back(static_cast<char>(byte));
    }
    if (taken < chunk) break;  // fewer came than counted
    left -= chunk;
  }
  if (!received.empty()) {
    if (received.back() == kCR) received.push_back(kLF);
    appendTerminalText(k, received);
    k.window.setCaption(kTerminalOutputField, k.link.terminalText);
  }
  k.window.showLastLine(kTerminalOutputField);
}

void terminalStep(Kinexa& k) {
  terminalTick(k);
}

void terminalKey(Kinexa& k, char key) {
  if (k.port.portOpen == 0) return;  // nothing to talk to: the key is dropped
  takeOverLine(k);
  writeByte(k.port, static_cast<std::uint8_t>(key));
}

}  // namespace kinexa
