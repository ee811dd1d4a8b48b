/*
 * Reads the file that maps COM numbers to devices or network addresses, and judges port paths for
 * that file and for --com alike. readPortsFile fetches a limited number of bytes and decides which
 * failures count as "no file"; parsePortsFile then goes through the text line by line and hands
 * each path to checkPortPath. The result is laid over the caller's array: numbers the file does
 * not name keep their device, and a failure leaves the array untouched.
 */
#include "frontend/ports_file.h"

#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/files.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"
#include "platform/system_serial.h"
#include "platform/user_folders.h"

namespace kinexa::frontend {

namespace {

// The casts are needed because isspace is undefined for negative char values, which bytes above
// 127 can be. '\r' counts as space, so files with Windows line ends read the same.
std::string trimmed(const std::string& text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}

// A file of more than this is no ports file.
constexpr std::size_t kMaxPortsFileBytes = 64 * 1024;

// The scheme of "SCHEME://...", as URLs spell it (a letter, then letters, digits, + - .);
// empty when `path` has none.
std::string urlScheme(const std::string& path) {
  const std::size_t end = path.find("://");
  if (end == std::string::npos || end == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(path[0]))) return {};
  for (std::size_t i = 1; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return path.substr(0, end);
}

// The N of "COM N" as the file writes it (decimal, no sign, no leading zero), 1 to the last
// port the tool offers; 0 for anything else.
int comNumber(const std::string& digits) {
  // At most four digits keep the value within 9999, so the sum below cannot overflow. "07" is
  // refused for its leading zero.
  if (digits.empty() || digits.size() > 4 || digits[0] == '0') return 0;
  int number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kComPortCount ? number : 0;
}

}  // namespace

Status checkPortPath(const std::string& path) {
  // Network addresses skip the scheme test and go to describeSerialPath like device names; only
  // other schemes are refused here.
  if (!isNetworkPortPath(path)) {
    if (const std::string scheme = urlScheme(path); !scheme.empty())
      return failed("unknown address scheme \"" + escapeControls(scheme) +
                        "\" (network ports are rfc2217://HOST:PORT or tcp://HOST:PORT)",
                    StatusCode::BadAddress);
  }
  return describeSerialPath(path);
}

std::string defaultPortsFilePath() {
  return userConfigFolder() + "/kinexa/ports";
}

Status parsePortsFile(const std::string& text, std::array<std::string, kComPortCount>& devices) {
  std::array<std::string, kComPortCount> read = devices;
  std::size_t start = 0;
  // `<=` lets an empty text or a final line break yield one more empty line, which is skipped.
  // Blank lines and '#' lines count too, so reported numbers match an editor's.
  for (int number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const auto bad = [number](const std::string& why) {
      return failed("line " + std::to_string(number) + ": " + why);
    };
    // Only the first '=' divides the line, so a path may contain more. "COM 12 = /dev/x" gives the
    // name "COM 12", number 12 and index 11; a later line with the same number wins.
    const std::size_t equals = line.find('=');
    const std::string name = trimmed(line.substr(0, equals));
    if (equals == std::string::npos || name.size() < 4 || name.compare(0, 3, "COM") != 0)
      return bad("wants COM N = DEVICE-OR-URL");
    const int com = comNumber(trimmed(name.substr(3)));
    if (com == 0) return bad("wants a COM number from 1 to " + std::to_string(kComPortCount));
    const std::string path = trimmed(line.substr(equals + 1));
    if (path.empty()) return bad("names no device");
    if (Status refused = checkPortPath(path); !refused.ok()) return bad(refused.text);
    read[static_cast<std::size_t>(com - 1)] = path;
  }
  devices = read;
  return okStatus();
}

Status readPortsFile(const std::string& path, std::array<std::string, kComPortCount>& devices,
                     std::string& note) {
  note.clear();
  std::vector<std::uint8_t> bytes;
  // One byte more than the limit tells a file at the limit from a longer one.
  const Status status = readFileStart(path, kMaxPortsFileBytes + 1, bytes);
  if (status.code == StatusCode::Absent) return okStatus();
  if (!status.ok()) {
    // In a folder that cannot be searched nobody can tell whether the file exists, so this counts
    // as no file, with a note. Any other read failure is passed on as an error.
    const std::string folder = folderOfPath(path);
    if (!folderCanBeSearched(folder)) {
      note = escapeControls(folder) +
             ": this user may not look into the folder, so no ports file is read from it";
      return okStatus();
    }
    return status;  // its text names the file
  }
  // A file of exactly 65536 bytes is accepted; the extra byte read above shows that there is more,
  // and a cut-off text is never parsed.
  if (bytes.size() > kMaxPortsFileBytes)
    return failed(escapeControls(path) + ": larger than " + std::to_string(kMaxPortsFileBytes) +
                  " bytes, too large for a ports file; nothing of it is used");
  const Status parsed = parsePortsFile(std::string(bytes.begin(), bytes.end()), devices);
  return parsed.ok() ? parsed : failed(path + ", " + parsed.text);
}

}  // namespace kinexa::frontend
