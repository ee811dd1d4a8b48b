// The commands for a whole machine: every port searched at once (scan), every drive found
// read out at once and saved with its service report and an index of the visit (backup).
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/operator_actions.h"
#include "app/texts.h"
#include "cli/backup_index.h"
#include "cli/commands.h"
#include "cli/port_links.h"
#include "cli/text.h"
#include "cli/window_scope.h"
#include "files/parameter_file.h"
#include "frontend/session.h"
#include "kinexa_version.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"
#include "report/report_diagram.h"
#include "report/report_pdf.h"
#include "report/service_report.h"

namespace kinexa::cli {

namespace {

// One port's session, its main window up and its port chosen, silent on stderr.
struct PortLink {
  frontend::Session session;
  std::optional<WindowScope> window;  // closed before the session goes
  std::unique_ptr<Runner> runner;
  std::string failure;  // why the session could not be set up

  PortLink(const frontend::Options& options, int index, int languageIndex) {
    session.programName = "kinexa-cli";
    if (Status opened = frontend::openSession(portOptions(options, index), session); !opened.ok()) {
      failure = opened.text;
      return;
    }
    Kinexa& k = *session.k;
    k.settingsPath.clear();  // the window's settings file stays as it is
    window.emplace(k);
    k.settings.languageIndex = languageIndex;
    applyLanguage(k);
    choosePort(k, index);
    runner = std::make_unique<Runner>(k, DriveAccess::ReadOnly);  // scan and backup only read
    runner->quiet();
  }
};

// "QM18 SN 18000901" or "QM12".
std::string driveName(const PortSearch& found) {
  std::string name = modelName(found.modelCode);
  if (!found.serial.empty()) name += " SN " + found.serial;
  return name;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- scan ----

std::string scanLine(const OfferedPort& port, const PortSearch& found) {
  std::string line = comPortName(port.index) + "  " + escapeControls(shownPortPath(port.device));
  if (found.end == SearchEnd::Found)
    return line + "  " + (found.baudRate > 0 ? std::to_string(found.baudRate) : "server's rate") +
           "  " + modelName(found.modelCode) + "  " + toTerminal(found.identity);
  return line + "  " + found.why;
}

nlohmann::ordered_json scanJson(const OfferedPort& port, const PortSearch& found) {
  nlohmann::ordered_json line = {{"port", comPortName(port.index)},
                                 {"device", shownPortPath(port.device)},
                                 {"found", found.end == SearchEnd::Found}};
  if (found.end == SearchEnd::Found) {
    // null: the line runs at the server's rate, which the tool does not know (raw TCP).
    line["baud"] = found.baudRate > 0 ? nlohmann::ordered_json(found.baudRate) : nullptr;
    line["model"] = modelName(found.modelCode);
    line["identity"] = toUtf8(found.identity);
    line["serial"] = toUtf8(found.serial);
  } else {
    line["reason"] = found.why;
  }
  return line;
}

std::string jsonLine(const nlohmann::ordered_json& line) {
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int runScan(const frontend::Options& options, const std::vector<OfferedPort>& ports,
            double timeoutSeconds, double spentSeconds, const MachineOptions& machine) {
  LinePrinter printer;
  const auto start = std::chrono::steady_clock::now();
  std::vector<OfferedPort> searched;
  for (const OfferedPort& port : ports) {
    if (port.sameAs < 0) {
      searched.push_back(port);
      continue;
    }
    const std::string why =
        "the same device as " + comPortName(port.sameAs) + ": not searched twice";
    if (machine.json)
      printer.out(jsonLine({{"port", comPortName(port.index)},
                            {"device", shownPortPath(port.device)},
                            {"found", false},
                            {"sameAs", comPortName(port.sameAs)},
                            {"reason", why}}));
    else
      printer.out(comPortName(port.index) + "  " + escapeControls(shownPortPath(port.device)) +
                  "  " + why);
  }
  std::vector<PortSearch> results(searched.size());
  runSideBySide(searched.size(), [&](std::size_t i) {
    PortLink link(options, searched[i].index, 1);
    PortSearch& found = results[i];
    if (link.runner) {
      found = searchPortOnce(*link.runner, timeoutSeconds, spentSeconds);
    } else {
      found.end = SearchEnd::CannotOpen;
      found.why = link.failure;
    }
    if (found.end == SearchEnd::Interrupted) return;
    printer.out(machine.json ? jsonLine(scanJson(searched[i], found))
                             : scanLine(searched[i], found));
  });
  if (interrupted != 0) return kExitInterrupted;
  int drives = 0;
  for (const PortSearch& found : results) drives += found.end == SearchEnd::Found ? 1 : 0;
  char summary[160];
  std::snprintf(summary, sizeof summary, "kinexa-cli: %d drive%s on %zu port%s, in %.1f s", drives,
                drives == 1 ? "" : "s", ports.size(), ports.size() == 1 ? "" : "s",
                secondsSince(start));
  printer.err(summary);
  return drives > 0 ? kExitOk : kExitNoDrive;
}

// ---- backup ----

// A file name part from the drive's own text: letters, digits and '-' only, so that no text
// the drive sends can reach outside the folder or make a name the system refuses.
std::string namePart(const std::string& text) {
  std::string part;
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '-')
      part += c;
  }
  return part.substr(0, 32);
}

// "COM3_QM18_11004711": port, model and serial number.
std::string baseName(int index, const PortSearch& found) {
  std::string base = "COM" + std::to_string(index + 1) + "_" + namePart(modelName(found.modelCode));
  if (const std::string serial = namePart(found.serial); !serial.empty()) base += "_" + serial;
  return base;
}

// "NAME" for the first, "NAME-2", "NAME-3", ... after it.
std::string numberedName(const std::string& base, int n) {
  std::string name = base;
  if (n > 1) name.append("-").append(std::to_string(n));
  return name;
}

constexpr int kNameTries = 999;

// One file of a set that share a numbered name (a drive's parameter file and report, a
// visit's index page and data).
struct NamedFile {
  std::string extension;  // ".Q18", ".pdf", ".json"
  std::vector<std::uint8_t> bytes;
};

// What came of claiming a set of names in the folder.
struct Claimed {
  int number = 0;                  // the suffix taken; 0 when none was
  std::string failure;             // why nothing was written
  std::vector<std::string> links;  // names passed over because a symbolic link stands there
};

// Writes a set of `count` new files under the first number whose names are all free: each
// name is claimed atomically, so a file that is in the folder already, one that another backup
// writes at the same moment, and a symbolic link (which could lead outside the folder) are
// never replaced nor written through: the next number is taken. A set only partly claimed is
// removed again, so the files of one drive (or of one visit's index) share their number.
// `fileFor` gives file i of the set under a numbered name, as its bytes may name each other.
Claimed writeUnderFreeName(
    const std::string& folder, const std::string& base, std::size_t count,
    const std::function<NamedFile(std::size_t file, const std::string& name)>& fileFor) {
  Claimed claimed;
  for (int n = 1; n <= kNameTries; ++n) {
    const std::string name = numberedName(base, n);
    std::vector<std::string> written;
    bool taken = false;
    for (std::size_t i = 0; i < count && !taken; ++i) {
      const NamedFile file = fileFor(i, name);
      const std::string path = folder + "/" + name + file.extension;
      const Status status = writeNewFileAtomically(path, file.bytes);
      if (status.code == StatusCode::Taken) {
        taken = true;
        if (isSymbolicLink(path)) claimed.links.push_back(name + file.extension);
      } else if (!status.ok()) {
        claimed.failure = status.text;
        taken = true;
      } else {
        written.push_back(path);
      }
    }
    if (!taken) {
      claimed.number = n;
      return claimed;
    }
    std::error_code ignored;
    for (const std::string& path : written) std::filesystem::remove(path, ignored);
    if (!claimed.failure.empty()) return claimed;
  }
  claimed.failure = "no free file name in the folder";
  return claimed;
}

// "a.Q11 and b.pdf are symbolic links: not written through, the next free name is taken".
std::string passedLinks(const std::vector<std::string>& links) {
  std::string names;
  for (std::size_t i = 0; i < links.size(); ++i)
    names += (i == 0 ? "" : i + 1 == links.size() ? " and " : ", ") + escapeControls(links[i]);
  return names + (links.size() == 1 ? " is a symbolic link" : " are symbolic links") +
         ": not written through, the next free name is taken";
}

struct BackupWork {
  const std::string& folder;
  const frontend::Options& options;
  double timeoutSeconds;
  double spentSeconds;  // before the search, telling ports apart
  int languageIndex;
  std::string createdAt;
  LinePrinter& printer;
};

BackedUpPort backUpPort(const BackupWork& work, const OfferedPort& port) {
  BackedUpPort entry;
  entry.port = comPortName(port.index);
  entry.device = shownPortPath(port.device);
  const std::string label = portLabel(port.index, port.device);
  PortLink link(work.options, port.index, work.languageIndex);
  if (!link.runner) {
    entry.status = kBackupNoDrive;
    entry.reason = link.failure;
    work.printer.err(label + ": " + entry.reason);
    return entry;
  }
  Kinexa& k = *link.session.k;
  const PortSearch found = searchPortOnce(*link.runner, work.timeoutSeconds, work.spentSeconds);
  if (found.end == SearchEnd::Interrupted) {
    entry.status = kBackupFailed;
    entry.reason = "interrupted";
    return entry;
  }
  if (found.end != SearchEnd::Found) {
    entry.status = found.end == SearchEnd::TimedOut ? kBackupFailed : kBackupNoDrive;
    entry.reason = found.why;
    work.printer.err(label + ": " + found.why);
    return entry;
  }
  entry.baudRate = found.baudRate;
  entry.model = modelName(found.modelCode);
  entry.identity = toUtf8(found.identity);
  entry.serial = toUtf8(found.serial);
  work.printer.err(label + ": " + driveName(found) + " at " + baudText(found.baudRate) +
                   ", reading out");
  bool diagnosed = false;
  if (!link.runner->readOutForFile(work.timeoutSeconds, diagnosed)) {
    entry.status = kBackupFailed;
    entry.reason = interrupted != 0 ? "interrupted"
                   : link.runner->losses() > 0
                       ? "the link was lost during the read-out"
                       : "the read-out did not finish within " +
                             std::to_string(static_cast<int>(work.timeoutSeconds)) + " s";
    work.printer.err(label + ": " + entry.reason + "; not backed up");
    return entry;
  }
  const DriveProfile& profile = driveProfile(found.modelCode);
  const std::string extension = std::string(".") + profile.fileExtension;
  ReportOptions contents;
  contents.createdAt = work.createdAt;
  const ServiceReport report = buildServiceReport(k, contents);
  const std::vector<std::uint8_t> parameterBytes = buildParameterFile(k, profile.fileLayout);
  const std::vector<std::uint8_t> reportBytes = reportPdf(report, reportDiagram(report));
  const Claimed claimed = writeUnderFreeName(
      work.folder, baseName(port.index, found), 2, [&](std::size_t file, const std::string&) {
        return file == 0 ? NamedFile{extension, parameterBytes} : NamedFile{".pdf", reportBytes};
      });
  if (!claimed.links.empty()) work.printer.err(label + ": " + passedLinks(claimed.links));
  if (claimed.number == 0) {
    entry.status = kBackupFailed;
    entry.reason = "not saved: " + escapeControls(claimed.failure);
    work.printer.err(label + ": " + entry.reason);
    return entry;
  }
  const std::string name = numberedName(baseName(port.index, found), claimed.number);
  const std::string parameterName = name + extension;
  const std::string reportName = name + ".pdf";
  entry.parameterFile = parameterName;
  entry.report = reportName;
  entry.status = kBackupSaved;
  if (!diagnosed) entry.reason = "the diagnostic values were not read (the drive moves?)";
  work.printer.err(label + ": saved " + parameterName + " and " + reportName);
  return entry;
}

int runBackup(const frontend::Options& options, const std::vector<OfferedPort>& ports,
              double timeoutSeconds, double spentSeconds, const MachineOptions& machine) {
  const std::string& folder = machine.folders.front();
  // Refused before any drive is asked: the read-outs would be lost.
  if (Status writable = makeWritableFolder(folder); !writable.ok())
    return usageError("backup: " + escapeControls(writable.text));
  LinePrinter printer;
  const auto start = std::chrono::steady_clock::now();
  BackupIndex index;
  index.created = localDateTimeText();
  index.tool = "kinexa-cli " KINEXA_VERSION;
  const BackupWork work{
      folder,        options, timeoutSeconds, spentSeconds, machine.language == "en" ? 1 : 0,
      index.created, printer};
  index.ports.resize(ports.size());
  runSideBySide(ports.size(), [&](std::size_t i) {
    const OfferedPort& port = ports[i];
    if (port.sameAs >= 0) {
      BackedUpPort& entry = index.ports[i];
      entry.port = comPortName(port.index);
      entry.device = shownPortPath(port.device);
      entry.status = kBackupSameDevice;
      entry.reason = "the same device as " + comPortName(port.sameAs) + ": not read twice";
      printer.err(portLabel(port.index, port.device) + ": " + entry.reason);
      return;
    }
    index.ports[i] = backUpPort(work, port);
  });
  if (interrupted != 0) {
    printer.err("kinexa-cli: interrupted: no index was written; the files saved so far stay");
    return kExitInterrupted;
  }

  // The index last, each file whole or not at all: an index never names a file not written.
  // A visit's index is a new file beside those of earlier visits, never one in their place;
  // the page is claimed first, so that compare finds no index.json before its page is there.
  const std::string json = backupIndexJson(index);
  const std::vector<std::uint8_t> jsonBytes(json.begin(), json.end());
  const Claimed claimed =
      writeUnderFreeName(folder, "index", 2, [&](std::size_t file, const std::string& name) {
        if (file == 1) return NamedFile{".json", jsonBytes};
        const std::string page = backupIndexHtml(index, name + ".json");
        return NamedFile{".html", std::vector<std::uint8_t>(page.begin(), page.end())};
      });
  if (!claimed.links.empty()) printer.err("kinexa-cli: " + passedLinks(claimed.links));
  const bool indexed = claimed.number > 0;
  if (!indexed)
    printer.err("kinexa-cli: the index was not written: " + escapeControls(claimed.failure));
  int saved = 0;
  std::vector<std::string> notSaved;
  for (const BackedUpPort& entry : index.ports) {
    if (entry.status == kBackupSaved) ++saved;
    if (entry.status == kBackupFailed) notSaved.push_back(entry.port + " (" + entry.reason + ")");
  }
  char summary[200];
  std::snprintf(summary, sizeof summary, "backed up %d drive%s of %zu port%s to %s in %.1f s",
                saved, saved == 1 ? "" : "s", ports.size(), ports.size() == 1 ? "" : "s",
                escapeControls(folder).c_str(), secondsSince(start));
  printer.out(indexed ? std::string(summary) + " (" + indexHtmlName(claimed.number) + ", " +
                            indexJsonName(claimed.number) + ")"
                      : std::string(summary));
  for (const std::string& port : notSaved) printer.out("not backed up: " + port);
  if (saved == 0 && notSaved.empty()) {
    printer.err("kinexa-cli: no drive answered on any port");
    return kExitNoDrive;
  }
  return notSaved.empty() && indexed ? kExitOk : kExitFailed;
}

}  // namespace

void describeMachineCommands(CLI::App& app, MachineOptions& options) {
  CLI::App* scan = app.add_subcommand(
      "scan",
      "search every port at once (COM 1 to COM 9, local and network) and print a line per port "
      "as soon as its search ends");
  scan->add_flag("--json", options.json, "print one JSON object a line");
  CLI::App* backup = app.add_subcommand(
      "backup",
      "read out every drive on every port at once and save each one's parameter file and "
      "service report in DIR, with an index of the visit (index.html and index.json, "
      "index-2.html and index-2.json for a second visit to DIR, ...)");
  backup->add_option("DIR", options.folders, "the folder to write (made when absent)")
      ->required()
      ->expected(1);
  backup->add_option("--lang", options.language, "language of the service reports")
      ->check(CLI::IsMember({"de", "en"}));
  CLI::App* compare = app.add_subcommand(
      "compare",
      "compare two visits of a machine drive by drive: drives added, removed or moved, and "
      "every parameter whose value changed");
  compare
      ->add_option("VISIT", options.folders,
                   "the earlier visit, then the later one: a backup folder (its latest "
                   "visit) or a visit's index file (DIR/index-2.json); one folder alone "
                   "compares its last two visits")
      ->required()
      ->expected(1, 2);
  compare->add_option("--lang", options.language, "language of the labels")
      ->check(CLI::IsMember({"de", "en"}));
  compare->add_flag("--json", options.json,
                    "print JSON: every drive of the later visit and those removed");
}

bool isMachineCommand(const std::string& command) {
  return command == "scan" || command == "backup" || command == "compare";
}

int runMachineCommand(const std::string& command, const frontend::Options& options,
                      const std::array<std::string, kComPortCount>& devices, double timeoutSeconds,
                      const MachineOptions& machine) {
  if (command == "compare") return runCompare(machine);
  // Telling network ports apart may look host names up: that time counts against the search.
  const auto start = std::chrono::steady_clock::now();
  const std::vector<OfferedPort> ports = offeredPorts(devices);
  const double spent = secondsSince(start);
  if (ports.empty()) {
    std::fprintf(stderr, "kinexa-cli: no port names a device (--com N=PATH or the ports file)\n");
    return kExitNoDrive;
  }
  if (command == "scan")
    return runScan(options, ports, timeoutSeconds > 0 ? timeoutSeconds : 30, spent, machine);
  return runBackup(options, ports, timeoutSeconds > 0 ? timeoutSeconds : 60, spent, machine);
}

}  // namespace kinexa::cli
