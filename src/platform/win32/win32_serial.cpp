#include "platform/win32/win32_serial.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/network_port.h"
#include "platform/win32/win32_text.h"

namespace kinexa {

namespace {

constexpr int kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

int supportedRate(int requested) {
  for (const int rate : kBaudRates) {
    if (rate == requested) return requested;
  }
  return 9600;
}

bool isComName(const std::string& path) {
  if (path.size() < 4 || path.size() > 6) return false;
  if (_strnicmp(path.c_str(), "COM", 3) != 0 || path[3] == '0') return false;
  return std::all_of(path.begin() + 3, path.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  return b > INT64_MAX - a ? INT64_MAX : a + b;
}

}  // namespace

std::unique_ptr<SerialDevice> makeSystemSerialDevice(Clock& clock) {
  // A port's path may be a network port's URL: the same device reaches both.
  return std::make_unique<PortSwitchingDevice>(std::make_unique<Win32SerialDevice>(clock),
                                               makeNetworkSerialDevice(clock));
}

std::string win32DeviceName(const std::string& path) {
  return isComName(path) ? "\\\\.\\" + path : path;
}

int errnoOfOpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
      return ENOENT;
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY:
      return ENODEV;
    // A COM port is opened for one program at a time; the system answers a second open
    // with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return EBUSY;
    default:
      return EIO;
  }
}

bool claimPort(const std::string& path, HANDLE& claim) {
  // A kernel object's name may hold any character but '\\' after its namespace.
  std::string name = localDeviceIdentity(path);
  std::replace(name.begin(), name.end(), '\\', '/');
  claim = CreateMutexW(nullptr, FALSE, toWide("Local\\Kinexa.SerialPort." + name).c_str());
  const DWORD error = GetLastError();
  if (claim != nullptr && error == ERROR_ALREADY_EXISTS) {
    CloseHandle(claim);
    claim = nullptr;
    return false;
  }
  // Denied: the claim of this tool run by another user. Any other failure (a name too long
  // for the object manager) leaves the port to the system's own refusal.
  return claim != nullptr || error != ERROR_ACCESS_DENIED;
}

void releasePortClaim(HANDLE& claim) {
  if (claim != nullptr) CloseHandle(claim);
  claim = nullptr;
}

std::string permissionAdvice(const std::string&) {
  return {};  // a port is denied for being in use (EBUSY), not for a group to join
}

std::string localDeviceIdentity(const std::string& path) {
  std::string device = win32DeviceName(path);
  // The device namespace ignores case; so does the file system for every other path.
  for (char& c : device) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return device;
}

Status describeSerialPath(const std::string& path) {
  if (isNetworkPortPath(path)) {
    NetworkPort port;
    return parseNetworkPort(path, port);
  }
  const std::string device = win32DeviceName(path);
  // The device namespace (\\.\COM3) holds no files; the open tells what is there.
  if (device.rfind("\\\\.\\", 0) == 0) return okStatus();
  const DWORD attributes = GetFileAttributesW(toWide(device).c_str());
  // A path that names nothing yet (an adapter not plugged in) is left to the open.
  if (attributes == INVALID_FILE_ATTRIBUTES) return okStatus();
  return openFailure((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : ENOTTY, path);
}

void makeLineSettings(DCB& dcb, const LineSettings& settings) {
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = static_cast<DWORD>(supportedRate(settings.baudRate));
  dcb.ByteSize = settings.dataBits == 7 ? 7 : 8;
  dcb.Parity = settings.parity == Parity::Odd    ? ODDPARITY
               : settings.parity == Parity::Even ? EVENPARITY
                                                 : NOPARITY;
  dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fBinary = TRUE;
  // No parity checking of received bytes and no software flow control: a corrupted reply is
  // caught by the reply parsing above, and 0x11/0x13 are ordinary data bytes.
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
}

Win32SerialDevice::~Win32SerialDevice() {
  close();
}

Status Win32SerialDevice::open(const std::string& path, const LineSettings& settings) {
  close();
  if (Status refused = describeSerialPath(path); !refused.ok()) return refused;
  // Claimed before the device is touched: a second instance must not disturb the line of the
  // first, not even by a purge.
  HANDLE claim = nullptr;
  if (!claimPort(path, claim)) return openFailure(EBUSY, path);
  // No sharing: a COM port is exclusive by nature, and so is this open of anything else.
  const HANDLE handle =
      CreateFileW(toWide(win32DeviceName(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    releasePortClaim(claim);
    const int err = errnoOfOpenError(error);
    return err == EIO ? failed(win32ErrorText(error)) : openFailure(err, path);
  }
  const auto giveUp = [&](Status failure) {
    CloseHandle(handle);
    releasePortClaim(claim);
    return failure;
  };
  DCB found{};
  found.DCBlength = sizeof found;
  // A disk file, a pipe, NUL or CON has no line settings.
  if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &found))
    return giveUp(openFailure(ENOTTY, path));

  SetupComm(handle, 4096, 4096);  // a hint: some drivers keep their own sizes
  DCB wanted = found;
  makeLineSettings(wanted, settings);
  // A line the adapter cannot run fails the open with the reason, which the log and the
  // status text show; the link then goes on to the next rate as after silence.
  if (!SetCommState(handle, &wanted)) {
    const std::string reason = win32ErrorText(GetLastError());
    SetCommState(handle, &found);
    return giveUp(
        failed("the adapter refused the line settings: " + reason, StatusCode::LineRefused));
  }
  DCB applied{};
  applied.DCBlength = sizeof applied;
  if (GetCommState(handle, &applied) && applied.BaudRate != wanted.BaudRate) {
    SetCommState(handle, &found);
    return giveUp(failed("the adapter refused " + std::to_string(wanted.BaudRate) +
                             " baud: the line runs at " + std::to_string(applied.BaudRate) +
                             " baud",
                         StatusCode::LineRefused));
  }
  // The DCB asks for both; the escapes say it again for drivers that apply DCB lines late.
  // A port without modem lines refuses them, which changes nothing.
  EscapeCommFunction(handle, SETRTS);
  EscapeCommFunction(handle, CLRDTR);

  // Writes give up once the line has not taken the bytes within their wire time and a
  // quarter second (a stuck line or a vanished adapter).
  const DWORD bitsPerByte = 1 + wanted.ByteSize + (wanted.Parity == NOPARITY ? 0 : 1) +
                            (wanted.StopBits == TWOSTOPBITS ? 2 : 1);
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;  // reads return at once with what is there
  timeouts.WriteTotalTimeoutMultiplier = 1 + bitsPerByte * 1000 / wanted.BaudRate;
  timeouts.WriteTotalTimeoutConstant = 250;
  if (!SetCommTimeouts(handle, &timeouts))
    return giveUp(failed("cannot set the port's time-outs: " + win32ErrorText(GetLastError())));
  PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);

  settingsAtOpen_ = found;
  drain_ = LineDrain{static_cast<int>(wanted.BaudRate), static_cast<int>(bitsPerByte)};
  handle_ = handle;
  claim_ = claim;
  received_.clear();
  readTimeoutMs_ = 0;
  readTimeoutSet_ = true;
  return okStatus();
}

void Win32SerialDevice::close() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  // The last command must reach the drive at the line's rate before the settings go back;
  // what a stuck line still holds after the bounded wait is dropped.
  drainOutput();
  PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  SetCommState(handle_, &settingsAtOpen_);
  CloseHandle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  releasePortClaim(claim_);  // only once the line is back as found
  received_.clear();
  readTimeoutSet_ = false;
}

void Win32SerialDevice::drainOutput() {
  const auto queuedOutput = [this]() -> std::int64_t {
    DWORD errors = 0;
    COMSTAT status{};
    return ClearCommError(handle_, &errors, &status) ? status.cbOutQue : 0;  // vanished: empty
  };
  std::int64_t queued = queuedOutput();
  const std::int64_t deadlineUs = drain_.deadlineUs(clock_.nowUs(), queued);
  for (;;) {
    const std::int64_t nowUs = clock_.nowUs();
    if (nowUs >= deadlineUs || (queued == 0 && drain_.settled(nowUs))) return;
    // Some drivers count the queue as empty at once; the line's time still counts.
    const std::int64_t untilUs =
        queued > 0 ? nowUs + std::max<std::int64_t>(1000, drain_.wireTimeUs(queued))
                   : drain_.lineFreeUs + LineDrain::kMarginUs;
    clock_.sleepUntilUs(std::min(untilUs, deadlineUs));
    queued = queuedOutput();
  }
}

void Win32SerialDevice::discardInput() {
  received_.clear();
  if (handle_ != INVALID_HANDLE_VALUE) PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
}

void Win32SerialDevice::discardOutput() {
  if (handle_ == INVALID_HANDLE_VALUE) return;
  PurgeComm(handle_, PURGE_TXABORT | PURGE_TXCLEAR);
  drain_.lineFreeUs = clock_.nowUs();  // what was queued will not go out
}

int Win32SerialDevice::queuedCount() {
  if (handle_ == INVALID_HANDLE_VALUE) return 0;
  DWORD errors = 0;
  COMSTAT status{};
  // A vanished adapter fails here: it reads as silence, with what was taken already.
  const DWORD waiting = ClearCommError(handle_, &errors, &status) ? status.cbInQue : 0;
  return static_cast<int>(std::min<std::size_t>(received_.size() + waiting, INT_MAX));
}

bool Win32SerialDevice::readInto(int size, DWORD timeoutMs) {
  if (!readTimeoutSet_ || readTimeoutMs_ != timeoutMs) {
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(handle_, &timeouts)) return false;
    if (timeoutMs == 0) {
      timeouts.ReadIntervalTimeout = MAXDWORD;  // at once, with what is there
      timeouts.ReadTotalTimeoutMultiplier = 0;
      timeouts.ReadTotalTimeoutConstant = 0;
    } else {
      timeouts.ReadIntervalTimeout = 0;  // until `size` bytes are there or the time is up
      timeouts.ReadTotalTimeoutMultiplier = 0;
      timeouts.ReadTotalTimeoutConstant = timeoutMs;
    }
    if (!SetCommTimeouts(handle_, &timeouts)) return false;
    readTimeoutMs_ = timeoutMs;
    readTimeoutSet_ = true;
  }
  const std::size_t before = received_.size();
  received_.resize(before + static_cast<std::size_t>(size));
  DWORD got = 0;
  const bool ok =
      ReadFile(handle_, received_.data() + before, static_cast<DWORD>(size), &got, nullptr) != 0;
  received_.resize(before + (ok ? got : 0));
  return ok;
}

int Win32SerialDevice::read(std::uint8_t* data, int size) {
  if (handle_ == INVALID_HANDLE_VALUE || size < 0) return -1;
  if (size == 0) return 0;
  const int waiting = static_cast<int>(received_.size());
  // A vanished adapter gives nothing more: silence, as on Linux.
  if (waiting < size) readInto(size - waiting, 0);
  const int count = std::min(size, static_cast<int>(received_.size()));
  std::copy_n(received_.begin(), count, data);
  received_.erase(received_.begin(), received_.begin() + count);
  return count;
}

int Win32SerialDevice::write(const std::uint8_t* data, int size) {
  if (handle_ == INVALID_HANDLE_VALUE || size < 0) return -1;
  if (size == 0) return 0;
  DWORD put = 0;
  const bool ok = WriteFile(handle_, data, static_cast<DWORD>(size), &put, nullptr) != 0;
  if (put > 0) drain_.wrote(clock_.nowUs(), put);
  return put > 0 ? static_cast<int>(put) : (ok ? 0 : -1);
}

void Win32SerialDevice::setRts(bool on) {
  if (handle_ != INVALID_HANDLE_VALUE) EscapeCommFunction(handle_, on ? SETRTS : CLRRTS);
}

void Win32SerialDevice::setDtr(bool on) {
  if (handle_ != INVALID_HANDLE_VALUE) EscapeCommFunction(handle_, on ? SETDTR : CLRDTR);
}

bool Win32SerialDevice::waitForBytes(int count, std::int64_t timeoutMs) {
  const std::int64_t timeoutUs = std::clamp<std::int64_t>(timeoutMs, 0, INT64_MAX / 1000) * 1000;
  const std::int64_t deadlineUs = saturatingAdd(clock_.nowUs(), timeoutUs);
  for (;;) {
    const int queued = queuedCount();
    if (queued >= count) return true;
    const std::int64_t nowUs = clock_.nowUs();
    if (nowUs >= deadlineUs) return false;
    if (handle_ == INVALID_HANDLE_VALUE) {
      clock_.sleepUntilUs(deadlineUs);  // nothing will ever arrive
      continue;
    }
    // The system holds the read until the missing bytes are there or the time is up; rounded
    // up, so that it never ends just before the deadline and the loop spins.
    const std::int64_t remainingMs =
        std::min<std::int64_t>((deadlineUs - nowUs + 999) / 1000, MAXDWORD - 1);
    const std::size_t before = received_.size();
    if (!readInto(count - queued, static_cast<DWORD>(remainingMs))) {
      clock_.sleepUntilUs(deadlineUs);  // a vanished adapter is silence until the deadline
    } else if (received_.size() == before && clock_.nowUs() < deadlineUs) {
      // The driver ended the read early without a byte; the wait is still the system's.
      clock_.sleepUntilUs(std::min(saturatingAdd(clock_.nowUs(), 1000), deadlineUs));
    }
  }
}

}  // namespace kinexa
