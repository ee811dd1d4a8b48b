// The commands for a whole machine: every port searched at once (scan), every drive found
// read out at once and saved with its service report and an index of the visit (backup).
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/operator_actions.h"
#include "app/texts.h"
#include "cli/backup_index.h"
#include "cli/commands.h"
#include "cli/port_links.h"
#include "cli/text.h"
#include "files/parameter_file.h"
#include "frontend/session.h"
#include "kinexa_version.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"
#include "report/report_export.h"
#include "report/service_report.h"

namespace kinexa::cli {

namespace {

// One port's session, its main window up and its port chosen, silent on stderr.
struct PortLink {
  frontend::Session session;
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
    createMainWindow(k);
    k.settings.languageIndex = languageIndex;
    applyLanguage(k);
    choosePort(k, index);
    runner = std::make_unique<Runner>(k, DriveAccess::ReadOnly);  // scan and backup only read
    runner->quiet();
  }
  ~PortLink() {
    if (runner) closeMainWindow(*session.k);
  }
};

std::string baudText(int baudRate) {
  return std::to_string(baudRate) + " baud";
}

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
    return line + "  " + std::to_string(found.baudRate) + "  " + modelName(found.modelCode) + "  " +
           toTerminal(found.identity);
  return line + "  " + found.why;
}

nlohmann::ordered_json scanJson(const OfferedPort& port, const PortSearch& found) {
  nlohmann::ordered_json line = {{"port", comPortName(port.index)},
                                 {"device", shownPortPath(port.device)},
                                 {"found", found.end == SearchEnd::Found}};
  if (found.end == SearchEnd::Found) {
    line["baud"] = found.baudRate;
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
            double timeoutSeconds, const MachineOptions& machine) {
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
      found = searchPortOnce(*link.runner, timeoutSeconds);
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

// "COM3_QM18_11004711", with "-2", "-3", ... when a file of that name is in the folder
// already: files of an earlier visit are kept.
std::string freeBaseName(const std::string& folder, int index, const PortSearch& found) {
  std::string base = "COM" + std::to_string(index + 1) + "_" + namePart(modelName(found.modelCode));
  if (const std::string serial = namePart(found.serial); !serial.empty()) base += "_" + serial;
  const char* extension = driveProfile(found.modelCode).fileExtension;
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (checkRegularOrAbsent(folder + "/" + name + "." + extension).code == kFileAbsent &&
        checkRegularOrAbsent(folder + "/" + name + ".pdf").code == kFileAbsent)
      return name;
  }
  return {};
}

struct BackupWork {
  const std::string& folder;
  const frontend::Options& options;
  double timeoutSeconds;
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
  const PortSearch found = searchPortOnce(*link.runner, work.timeoutSeconds);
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
  const std::string base = freeBaseName(work.folder, port.index, found);
  if (base.empty()) {
    entry.status = kBackupFailed;
    entry.reason = "no free file name in the folder";
    work.printer.err(label + ": " + entry.reason);
    return entry;
  }
  const DriveProfile& profile = driveProfile(found.modelCode);
  const std::string parameterName = base + "." + profile.fileExtension;
  const std::string reportName = base + ".pdf";
  if (Status written = writeFileAtomically(work.folder + "/" + parameterName,
                                           buildParameterFile(k, profile.fileLayout));
      !written.ok()) {
    entry.status = kBackupFailed;
    entry.reason = "cannot save " + written.text;
    work.printer.err(label + ": " + entry.reason);
    return entry;
  }
  entry.parameterFile = parameterName;
  ReportOptions contents;
  contents.createdAt = work.createdAt;
  if (Status written =
          writeServiceReportPdf(buildServiceReport(k, contents), work.folder + "/" + reportName);
      !written.ok()) {
    entry.status = kBackupFailed;
    entry.reason = "the service report was not written: " + written.text;
    work.printer.err(label + ": " + entry.reason);
    return entry;
  }
  entry.report = reportName;
  entry.status = kBackupSaved;
  if (!diagnosed) entry.reason = "the diagnostic values were not read (the drive moves?)";
  work.printer.err(label + ": saved " + parameterName + " and " + reportName);
  return entry;
}

int runBackup(const frontend::Options& options, const std::vector<OfferedPort>& ports,
              double timeoutSeconds, const MachineOptions& machine) {
  const std::string& folder = machine.folders.front();
  // Refused before any drive is asked: the read-outs would be lost.
  if (Status writable = makeWritableFolder(folder); !writable.ok())
    return usageError("backup: " + escapeControls(writable.text));
  LinePrinter printer;
  const auto start = std::chrono::steady_clock::now();
  BackupIndex index;
  index.created = localDateTimeText();
  index.tool = "kinexa-cli " KINEXA_VERSION;
  const BackupWork work{folder,        options, timeoutSeconds, machine.language == "en" ? 1 : 0,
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
  const std::string json = backupIndexJson(index);
  const std::string page = backupIndexHtml(index);
  bool indexed = true;
  for (const auto& [name, text] :
       {std::pair{kIndexJsonName, &json}, std::pair{kIndexHtmlName, &page}}) {
    if (Status written = writeFileAtomically(folder + "/" + name,
                                             std::vector<std::uint8_t>(text->begin(), text->end()));
        !written.ok()) {
      printer.err("kinexa-cli: the index was not written: " + escapeControls(written.text));
      indexed = false;
    }
  }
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
  printer.out(summary);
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
      "service report in DIR, with an index of the visit (index.html, index.json)");
  backup->add_option("DIR", options.folders, "the folder to write (made when absent)")
      ->required()
      ->expected(1);
  backup->add_option("--lang", options.language, "language of the service reports")
      ->check(CLI::IsMember({"de", "en"}));
  CLI::App* compare = app.add_subcommand(
      "compare",
      "compare two backups of a machine drive by drive: drives added, removed or moved, and "
      "every parameter whose value changed");
  compare->add_option("DIR", options.folders, "the earlier backup, then the later one")
      ->required()
      ->expected(2);
  compare->add_option("--lang", options.language, "language of the labels")
      ->check(CLI::IsMember({"de", "en"}));
}

bool isMachineCommand(const std::string& command) {
  return command == "scan" || command == "backup" || command == "compare";
}

int runMachineCommand(const std::string& command, const frontend::Options& options,
                      const std::array<std::string, kComPortCount>& devices, double timeoutSeconds,
                      const MachineOptions& machine) {
  if (command == "compare") return runCompare(machine);
  const std::vector<OfferedPort> ports = offeredPorts(devices);
  if (ports.empty()) {
    std::fprintf(stderr, "kinexa-cli: no port names a device (--com N=PATH or the ports file)\n");
    return kExitNoDrive;
  }
  if (command == "scan")
    return runScan(options, ports, timeoutSeconds > 0 ? timeoutSeconds : 30, machine);
  return runBackup(options, ports, timeoutSeconds > 0 ? timeoutSeconds : 60, machine);
}

}  // namespace kinexa::cli
