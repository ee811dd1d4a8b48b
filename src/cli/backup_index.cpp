/*
 * Turns the record of one backup visit into a JSON text and an HTML page, and reads the JSON back
 * into the same record. Writing and reading mirror each other: a key left out on writing comes
 * back as an empty text or a zero rate. The naming functions tie each pair of files to its visit
 * number, and the folder scan uses the reverse mapping to list the JSON files in visit order.
 * Nothing here writes a file; callers get strings to store. Reading treats the file as untrusted
 * input, so it limits the size and checks structure and file names.
 */
#include "cli/backup_index.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/files.h"
#include "platform/shown_text.h"
#include "report/report_html.h"

namespace kinexa::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string html(const std::string& text) {
  return escapeHtml(text);
}

// A file the index names must lie in the folder itself: no folder part, no "..".
bool plainFileName(const std::string& name) {
  // Empty passes, since it means that no file was written. Refusing backslash and colon as well as
  // "/" also catches Windows paths such as "C:\x", whatever system reads the index, and the
  // leading dot rules out "..". A name that escaping would change holds control bytes and is
  // refused too, because the reader keeps file names unescaped.
  return name.empty() || (name.find_first_of("/\\:") == std::string::npos && name[0] != '.' &&
                          escapeControls(name) == name);
}

std::string link(const std::string& name) {
  return name.empty() ? std::string("&ndash;")
                      : "<a href=\"" + html(name) + "\">" + html(name) + "</a>";
}

// A missing key and a value of another type both give an empty text, so a number where a name
// belongs raises no exception.
std::string text(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A text of the index that is only shown: an index is a file anybody may have edited, and a
// control byte in it must not steer the terminal that shows it.
std::string shownText(const Json& entry, const char* key) {
  return escapeControls(text(entry, key));
}

// Visit 1 gets no suffix, visit 2 gives "-2". visitOfIndexName must stay the exact inverse of
// this.
std::string visitSuffix(int visit) {
  std::string suffix;
  if (visit > 1) suffix.append("-").append(std::to_string(visit));
  return suffix;
}

}  // namespace

std::string indexJsonName(int visit) {
  return "index" + visitSuffix(visit) + ".json";
}

std::string indexHtmlName(int visit) {
  return "index" + visitSuffix(visit) + ".html";
}

int visitOfIndexName(const std::string& name) {
  if (name == "index.json") return 1;
  const std::string head = "index-";
  const std::string tail = ".json";
  // The size test demands at least one character between head and tail, so "index-.json" (11
  // characters, 6 + 5) stops here and digits[0] below exists.
  if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return 0;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  // Six digits at most keep std::stoi within int. A leading zero is refused so that
  // "index-02.json" cannot stand for visit 2 beside "index-2.json".
  if (digits.size() > 6 || digits[0] == '0' ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const int visit = std::stoi(digits);
  // "index-1.json" gives 0, as the first visit's only name is "index.json".
  return visit >= 2 ? visit : 0;
}

std::vector<std::string> visitIndexPaths(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::pair<int, std::string>> found;
  // With the error code passed in, an unreadable folder ends the loop instead of throwing.
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (const int visit = visitOfIndexName(name); visit > 0)
      found.emplace_back(visit, folder + "/" + name);
  }
  // Pairs sort by visit number first, so visit 10 follows visit 2; sorted as names,
  // "index-10.json" would come before "index-2.json".
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [visit, path] : found) paths.push_back(std::move(path));
  return paths;
}

std::string backupIndexJson(const BackupIndex& index) {
  Json ports = Json::array();
  for (const BackedUpPort& port : index.ports) {
    Json entry = {{"port", port.port}, {"device", port.device}, {"status", port.status}};
    // An empty model marks a port without a drive, and the rate and identity keys are then left
    // out altogether.
    if (!port.model.empty()) {
      // null: the line ran at the server's rate, which the tool does not know (raw TCP).
      entry["baud"] = port.baudRate > 0 ? Json(port.baudRate) : Json(nullptr);
      entry["model"] = port.model;
      entry["identity"] = port.identity;
      entry["serial"] = port.serial;
    }
    if (!port.parameterFile.empty()) entry["parameterFile"] = port.parameterFile;
    if (!port.report.empty()) entry["report"] = port.report;
    if (!port.reason.empty()) entry["reason"] = port.reason;
    ports.push_back(std::move(entry));
  }
  const Json document = {{"created", index.created}, {"tool", index.tool}, {"ports", ports}};
  // Texts that are no UTF-8 (a damaged identity) are replaced rather than refused.
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string backupIndexHtml(const BackupIndex& index, const std::string& jsonName) {
  int saved = 0;
  int failures = 0;
  for (const BackedUpPort& port : index.ports) {
    // Ports with any other status, such as "no drive" or "same device", enter neither count: one
    // saved, one failed and one empty port read "1 drive backed up, 1 not backed up".
    saved += port.status == kBackupSaved ? 1 : 0;
    failures += port.status == kBackupFailed ? 1 : 0;
  }
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Kinexa backup " +
      html(index.created) +
      "</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 2em; color: #1a1a2e; }\n"
      "h1 { font-size: 1.4em; color: #000080; }\n"
      "table { border-collapse: collapse; font-size: 0.92em; }\n"
      "th, td { border: 1px solid #b8b8c8; padding: 0.35em 0.7em; text-align: left; "
      "vertical-align: top; }\n"
      "th { background: #e8e8f4; }\n"
      "td.identity { font-family: monospace; font-size: 0.9em; color: #404058; min-width: 24em; }\n"
      "tr.failed td { background: #fde8e8; }\n"
      "tr.nodrive td { color: #707080; }\n"
      "</style>\n</head>\n<body>\n<h1>Kinexa backup of " +
      html(index.created) + "</h1>\n<p>" + std::to_string(saved) + " drive" +
      (saved == 1 ? "" : "s") + " backed up" +
      (failures > 0 ? ", " + std::to_string(failures) + " not backed up" : std::string()) +
      "; written by " + html(index.tool) +
      ".</p>\n<table>\n<tr><th>Port</th><th>Device</th><th>Drive</th><th>Serial number</th>"
      "<th>Baud</th><th>Parameter file</th><th>Service report</th><th>Result</th>"
      "<th>Identity</th></tr>\n";
  for (const BackedUpPort& port : index.ports) {
    const char* rowClass = port.status == kBackupFailed  ? " class=\"failed\""
                           : port.status == kBackupSaved ? ""
                                                         : " class=\"nodrive\"";
    std::string result = html(port.status);
    if (!port.reason.empty()) result += ": " + html(port.reason);
    // The baud cell has three cases: a known rate as a number, the server's rate when a drive
    // answered without one, and blank when there was no drive.
    page += "<tr" + std::string(rowClass) + "><td>" + html(port.port) + "</td><td>" +
            html(port.device) + "</td><td>" + html(port.model) + "</td><td>" + html(port.serial) +
            "</td><td>" +
            (port.baudRate > 0    ? std::to_string(port.baudRate)
             : port.model.empty() ? std::string()
                                  : std::string("the server&rsquo;s")) +
            "</td><td>" + link(port.parameterFile) + "</td><td>" + link(port.report) + "</td><td>" +
            result + "</td><td class=\"identity\">" + html(port.identity) + "</td></tr>\n";
  }
  page += "</table>\n<p>The same as data: " + link(jsonName) + ".</p>\n</body>\n</html>\n";
  return page;
}

Status readBackupIndex(const std::string& path, BackupIndex& index) {
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t kMaxIndexBytes = 1 << 20;
  // Asking for one byte beyond the limit tells a file of exactly 1 MiB, which is accepted, from a
  // longer one.
  Status read = readFileStart(path, kMaxIndexBytes + 1, bytes);
  if (read.code == StatusCode::Absent) return failed(path + ": no such file");
  if (!read.ok()) return read;
  if (bytes.size() > kMaxIndexBytes) return failed(path + ": too large for a backup's index");
  // The last argument turns exceptions off: malformed JSON comes back as a discarded value, tested
  // next.
  const Json document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("ports") ||
      !document["ports"].is_array())
    return failed(path + ": damaged (no list of ports)");
  // Failures up to here leave the caller's index as it was. A later one leaves it holding the
  // ports read so far, so use it only when the result is ok.
  index = BackupIndex{};
  index.created = shownText(document, "created");
  index.tool = shownText(document, "tool");
  for (const Json& entry : document["ports"]) {
    if (!entry.is_object()) return failed(path + ": damaged (a port that is no record)");
    BackedUpPort port;
    port.port = shownText(entry, "port");
    port.device = shownText(entry, "device");
    port.status = shownText(entry, "status");
    port.model = shownText(entry, "model");
    port.identity = shownText(entry, "identity");
    port.serial = shownText(entry, "serial");
    // File names stay unescaped because they must match the files on disk; plainFileName below
    // vets them instead.
    port.parameterFile = text(entry, "parameterFile");
    port.report = text(entry, "report");
    port.reason = shownText(entry, "reason");
    // The null written for an unknown rate is no integer, so baudRate keeps its 0 and survives the
    // round trip.
    if (const auto baud = entry.find("baud"); baud != entry.end() && baud->is_number_integer())
      port.baudRate = baud->get<int>();
    if (port.port.empty()) return failed(path + ": damaged (a port without its name)");
    if (!plainFileName(port.parameterFile) || !plainFileName(port.report))
      return failed(path + ": names a file outside its folder (" + port.port + ")");
    index.ports.push_back(std::move(port));
  }
  return okStatus();
}

}  // namespace kinexa::cli
