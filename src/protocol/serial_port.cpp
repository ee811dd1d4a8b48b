/*
 * Opens, closes and moves bytes over the single serial line to the drive. openPort turns a port
 * name into a device path, opens it and sets portOpen; the other operations test that flag before
 * they touch the device, so on a closed port they do nothing or return a fixed result. Reading
 * builds up in layers: queuedByteCount feeds waitForBytes and readByte, and takeUntilQuiet
 * combines them to drain a reply of unknown length. openDriveLink runs the whole reopening
 * sequence.
 */
#include "protocol/serial_port.h"

#include <algorithm>
#include <utility>

#include "state/kinexa.h"

namespace kinexa {

namespace {

// A rate outside the list does not fail the opening: 14400, for example, becomes 9600.
int supportedBaudRate(int baudRate) {
  switch (baudRate) {
    case 300:
    case 600:
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      return baudRate;
    default:
      return 9600;
  }
}

// "COM3" names the third entry of the port table, "COM12" the twelfth; anything else is taken
// as a path.
std::string devicePath(const SerialPort& port, const std::string& name) {
  // One or two digits without a leading zero limit the number to 1 to 99, so the index below
  // cannot go negative; "COM0" and "COM01" are taken as paths.
  if (name.size() < 4 || name.size() > 5 || name.compare(0, 3, "COM") != 0 || name[3] == '0')
    return name;
  int number = 0;
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
    number = number * 10 + (name[i] - '0');
  }
  if (number > kComPortCount) return name;
  return port.comDevices[static_cast<std::size_t>(number - 1)];
}

}  // namespace

std::string comPortName(int comPortIndex) {
  return "COM" + std::to_string(comPortIndex + 1);
}

int openPort(SerialPort& port, const std::string& name, int baudRate, char parity, int dataBits,
             char stopBits) {
  if (port.device == nullptr) return -2;
  // This close skips the pause closePort makes, so openDriveLink calls closePort first.
  if (port.device->isOpen()) port.device->close();

  LineSettings settings;
  settings.baudRate = supportedBaudRate(baudRate);
  settings.parity = (parity == 'O' || parity == 'o')   ? Parity::Odd
                    : (parity == 'E' || parity == 'e') ? Parity::Even
                                                       : Parity::None;
  settings.dataBits = dataBits == 7 ? 7 : 8;
  settings.stopBits = stopBits == '2' ? 2 : 1;

  const std::string path = devicePath(port, name);
  // An empty table entry is reported as Absent without touching the device.
  Status result = path.empty() ? failed("no device is assigned to " + name, StatusCode::Absent)
                               : port.device->open(path, settings);
  if (!result.ok()) {
    // The old handle is gone, so the port is closed whatever it was before.
    port.portOpen = 0;
    port.lastOpenPath = path.empty() ? name : path;
    port.lastOpen = std::move(result);
    return -2;
  }
  // Stored only after a successful open; a failed attempt leaves the previous settings in place.
  port.lineSettings = settings;
  port.device->discardOutput();
  port.device->discardInput();
  port.portOpen = 1;
  port.lastOpen = okStatus();
  return 0;
}

void openDriveLink(Kinexa& k, int baudRate) {
  SerialPort& port = k.port;
  const std::string name = comPortName(k.settings.comPortIndex);
  purgeReceive(port);
  closePort(port);
  openPort(port, name, baudRate, 'N', 8, '1');
  // If the open failed, portOpen is 0 and these calls have no effect.
  setLineSignal(port, LineSignal::SetRts);
  setLineSignal(port, LineSignal::ClearDtr);
  purgeReceive(port);
}

int closePort(SerialPort& port) {
  if (port.portOpen == 0) return -2;
  port.device->close();
  port.portOpen = 0;
  // Drives need a quiet pause before the line is opened again.
  port.clock->sleepMs(kClosePauseMs);
  return 0;
}

void purgeReceive(SerialPort& port) {
  if (port.portOpen != 0) port.device->discardInput();
}

std::string takeUntilQuiet(SerialPort& port, std::uint32_t quietMs, std::uint32_t longestMs,
                           std::size_t keep) {
  std::string taken;
  // Each round is charged a full quietMs even when bytes arrive sooner: 20 and 200 allow at most
  // ten rounds.
  for (std::uint32_t waited = 0; waited < longestMs; waited += quietMs) {
    // The count is taken once per round, so bytes arriving meanwhile cannot prolong this loop.
    for (int n = queuedByteCount(port); n > 0; --n) {
      const int byte = readByte(port);
      if (byte < 0) break;
      // Bytes beyond keep are still read, just not stored.
      if (taken.size() < keep) taken.push_back(static_cast<char>(byte & 0xFF));
    }
    purgeReceive(port);  // anything past what a read takes at once
    if (waitForBytes(port, 1, quietMs) == -1) break;
  }
  return taken;
}

void setLineSignal(SerialPort& port, LineSignal signal) {
  if (port.portOpen == 0) return;
  switch (signal) {
    case LineSignal::SetRts:
      port.device->setRts(true);
      break;
    case LineSignal::ClearRts:
      port.device->setRts(false);
      break;
    case LineSignal::SetDtr:
      port.device->setDtr(true);
      break;
    case LineSignal::ClearDtr:
      port.device->setDtr(false);
      break;
  }
}

int queuedByteCount(SerialPort& port) {
  if (port.portOpen == 0) return 0;
  const int count = port.device->queuedCount();
  return count < 0 ? 0 : count;
}

int waitForBytes(SerialPort& port, int count, std::uint32_t timeoutMs) {
  if (queuedByteCount(port) >= count) return 0;
  if (port.portOpen == 0) {
    // Nothing can arrive on a closed port; the caller still gets the wait it asked for.
    port.clock->sleepMs(std::int64_t{timeoutMs} + 1);
    return -1;
  }
  return port.device->waitForBytes(count, std::int64_t{timeoutMs}) ? 0 : -1;
}

int readByte(SerialPort& port) {
  if (port.portOpen == 0) return -2;
  // Results are 0 to 255 for a byte, -1 for none and -2 for a closed port, so callers can test for
  // a negative value.
  if (queuedByteCount(port) == 0) return -1;
  std::uint8_t byte = 0;
  if (port.device->read(&byte, 1) != 1) return -1;
  return byte;
}

void writeByte(SerialPort& port, std::uint8_t byte) {
  if (port.portOpen != 0) port.device->write(&byte, 1);
}

void writeText(SerialPort& port, const std::string& text) {
  if (port.portOpen == 0) return;
  // The text ends at its first zero byte, as a C string would.
  const std::size_t length = std::min(text.size(), text.find('\0'));
  if (length == 0) return;
  port.device->write(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(length));
}

}  // namespace kinexa
