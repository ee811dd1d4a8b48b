#include "cli/rate_cache.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

#include "cli/text.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "platform/user_folders.h"

namespace kinexa::cli {

namespace {

constexpr int kSearchRates[] = {9600, 19200, 38400, 57600, 115200};
// Far more than any machine's ports need; a larger file is no file of ours.
constexpr std::size_t kMaxCacheBytes = 64 * 1024;

std::atomic<int> givenRate{0};
// The ports' threads of a machine-wide command keep their rates at once: one read, change and
// write at a time, so that none undoes another's line.
std::mutex cacheLock;
std::atomic<bool> failureTold{false};

// One line a device: the rate, one blank, the device path to the line's end.
struct CacheLine {
  int baudRate = 0;
  std::string device;
};

std::vector<CacheLine> readLines(const std::string& file) {
  std::vector<std::uint8_t> bytes;
  std::vector<CacheLine> lines;
  if (!readFileStart(file, kMaxCacheBytes, bytes).ok()) return lines;
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank == 0 || blank + 1 >= line.size()) continue;
    int rate = 0;
    for (char c : line.substr(0, blank)) rate = c >= '0' && c <= '9' ? rate * 10 + (c - '0') : -1;
    if (!isSearchRate(rate)) continue;
    lines.push_back({rate, std::string(line.substr(blank + 1))});
  }
  return lines;
}

std::string folderOf(const std::string& file) {
  const std::size_t slash = file.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

}  // namespace

void giveSearchRate(int baudRate) {
  givenRate.store(baudRate);
}

int givenSearchRate() {
  return givenRate.load();
}

bool isSearchRate(int baudRate) {
  for (int rate : kSearchRates)
    if (rate == baudRate) return true;
  return false;
}

std::string rateCacheFile() {
  return userCacheFolder() + "/kinexa/baud-rates";
}

int rememberedRate(const std::string& file, const std::string& device) {
  const std::lock_guard<std::mutex> hold(cacheLock);
  for (const CacheLine& line : readLines(file))
    if (line.device == device) return line.baudRate;
  return 0;
}

Status rememberRate(const std::string& file, const std::string& device, int baudRate) {
  // A path with a line break could not be read back as one line: such a device is not kept.
  if (device.empty() || device.find('\n') != std::string::npos) return okStatus();
  const std::lock_guard<std::mutex> hold(cacheLock);
  std::vector<CacheLine> lines = readLines(file);
  std::erase_if(lines, [&](const CacheLine& line) { return line.device == device; });
  if (isSearchRate(baudRate)) lines.push_back({baudRate, device});
  std::string text;
  for (const CacheLine& line : lines)
    text += std::to_string(line.baudRate) + ' ' + line.device + '\n';
  const std::string folder = folderOf(file);
  // The user's cache folder itself may not exist yet on a fresh account.
  makeWritableFolder(folderOf(folder));
  if (Status made = makeWritableFolder(folder); !made.ok()) return made;
  return writeFileAtomically(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void keepRate(const std::string& device, int baudRate) {
  const Status kept = rememberRate(rateCacheFile(), device, baudRate);
  if (kept.ok() || failureTold.exchange(true)) return;
  std::fprintf(stderr, "kinexa-cli: the drive's rate is not remembered for the next run: %s\n",
               escapeControls(kept.text).c_str());
}

}  // namespace kinexa::cli
