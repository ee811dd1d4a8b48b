/*
 * The text of a ports file is parsed into a copy of the caller's port table, which replaces the
 * original only once the last line has been accepted. readPortsFile loads the bytes, hands them to
 * parsePortsFile and puts the path in front of an error. Ports that the file does not name keep
 * the device they had.
 */
#include "frontend/ports_file.h"

#include <cctype>
#include <vector>

#include "platform/files.h"
#include "platform/system_serial.h"
#include "platform/user_folders.h"

namespace kinexa::frontend {

namespace {

std::string trimmed(const std::string& text) {
  std::size_t from = 0;
  std::size_t to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return text.substr(from, to - from);
}

// A file of more than this is no ports file.
constexpr std::size_t kMaxPortsFileBytes = 64 * 1024;

}  // namespace

std::string defaultPortsFilePath() {
  return userConfigFolder() + "/kinexa/ports";
}

Status parsePortsFile(const std::string& text, std::array<std::string, kComPortCount>& devices) {
  std::array<std::string, kComPortCount> read = devices;
  std::size_t start = 0;
  for (int number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    // Set before the `continue`, so blank lines still move on and count. A last line without a
    // newline puts start at size + 1, which ends the loop.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const auto bad = [number](const std::string& why) {
      return failed("line " + std::to_string(number) + ": " + why);
    };
    // The first '=' splits the line, so a URL may hold more of them.
    const std::size_t equals = line.find('=');
    const std::string name = trimmed(line.substr(0, equals));
    if (equals == std::string::npos || name.size() < 4 || name.compare(0, 3, "COM") != 0)
      return bad("wants COM N = DEVICE-OR-URL");
    // "COM3" and "COM 3" both leave "3"; "COM 12" leaves two characters and is refused.
    const std::string digits = trimmed(name.substr(3));
    if (digits.size() != 1 || digits[0] < '1' || digits[0] > '9')
      return bad("wants a COM number from 1 to 9");
    const std::string path = trimmed(line.substr(equals + 1));
    if (path.empty()) return bad("names no device");
    if (Status refused = describeSerialPath(path); !refused.ok()) return bad(refused.text);
    // '3' - '1' is 2, the index of COM 3. A later line for the same port replaces an earlier one.
    read[digits[0] - '1'] = path;
  }
  devices = read;
  return okStatus();
}

Status readPortsFile(const std::string& path, std::array<std::string, kComPortCount>& devices) {
  std::vector<std::uint8_t> bytes;
  const Status status = readFileStart(path, kMaxPortsFileBytes, bytes);
  if (status.code == kFileAbsent) return okStatus();
  if (!status.ok()) return failed(path + ": " + status.text);
  const Status parsed = parsePortsFile(std::string(bytes.begin(), bytes.end()), devices);
  return parsed.ok() ? parsed : failed(path + ", " + parsed.text);
}

}  // namespace kinexa::frontend
