#include <windows.h>

#include <cerrno>

#include "platform/system_tree.h"
#include "platform/win32/win32_serial.h"
#include "platform/win32/win32_text.h"

namespace kinexa {

namespace {

constexpr wchar_t kSerialDeviceMap[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";

std::string narrow(const std::wstring& wide) {
  std::string text;
  for (const wchar_t c : wide) text += c > 0 && c < 128 ? static_cast<char>(c) : '?';
  return text;
}

// The port names of the serial device map ("COM1", "COM3"): every port a driver has set up,
// on-board or USB, as the Device Manager shows them.
std::vector<std::string> mappedPorts() {
  std::vector<std::string> ports;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialDeviceMap, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return ports;
  for (DWORD index = 0; index < 1024; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    wchar_t data[64] = {};
    DWORD dataSize = sizeof data - sizeof(wchar_t);  // room for the ending zero
    DWORD type = 0;
    const LONG result = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(data), &dataSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize / sizeof(wchar_t)] = L'\0';
    const std::string port = narrow(data);
    if (win32DeviceName(port) != port) ports.push_back(port);  // a COMn name, nothing else
  }
  RegCloseKey(key);
  return ports;
}

// "\\.\COM3" or "COM3" as "COM3"; empty for any other path.
std::string comNameOf(const std::string& path) {
  const std::string name = path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
  return win32DeviceName(name) != name ? name : std::string();
}

bool isMapped(const std::string& com) {
  for (const std::string& port : mappedPorts())
    if (_stricmp(port.c_str(), com.c_str()) == 0) return true;
  return false;
}

// Windows has no /dev, /sys or /proc. Its serial device map stands in for /dev: "/dev" lists
// the mapped ports, and a COM port the map names is a character device. Nothing is known of
// adapters, drivers or the programs holding a port; the open test says whether it is free.
class Win32SystemTree final : public SystemTree {
 public:
  std::vector<std::string> listDirectory(const std::string& path) const override {
    return path == "/dev" ? mappedPorts() : std::vector<std::string>();
  }
  std::optional<std::string> readText(const std::string&) const override { return std::nullopt; }
  std::string readLink(const std::string&) const override { return {}; }

  std::string canonical(const std::string& path) const override {
    const std::string com = comNameOf(path);
    if (!com.empty()) return isMapped(com) ? "\\\\.\\" + com : std::string();
    return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES ? path
                                                                               : std::string();
  }

  std::optional<FileStatus> status(const std::string& path) const override {
    FileStatus status;
    const std::string com = comNameOf(path);
    if (!com.empty()) {
      if (!isMapped(com)) return std::nullopt;
      status.characterDevice = true;
      return status;
    }
    if (GetFileAttributesW(toWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return status;  // a file or a folder: no serial device
  }

  // As an open of the tool: a port another instance claimed is busy, whether or not the
  // system would let a second program open it.
  int canOpen(const std::string& path) const override {
    HANDLE claim = nullptr;
    if (!claimPort(path, claim)) return EBUSY;
    const HANDLE handle =
        CreateFileW(toWide(win32DeviceName(path)).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const int result = handle == INVALID_HANDLE_VALUE ? errnoOfOpenError(GetLastError()) : 0;
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    releasePortClaim(claim);
    return result;
  }

  std::string groupName(unsigned) const override { return {}; }
  int ownProcessId() const override { return static_cast<int>(GetCurrentProcessId()); }
};

}  // namespace

const SystemTree& realSystemTree() {
  static const Win32SystemTree tree;
  return tree;
}

}  // namespace kinexa
