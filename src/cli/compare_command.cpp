// compare: two visits of one machine, drive by drive. A visit is named by its index file
// (DIR/index-2.json) or by its folder (the folder's latest visit); a folder given alone stands
// for its last two visits. Drives are matched by model and serial number first (a drive moved
// to another port is the same drive), then by port (a model whose identity has no serial
// number), last by model alone where one drive without a serial number is left of it on each
// side. A drive that one visit could not back up is matched like the others and told once,
// as not backed up.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/backup_index.h"
#include "cli/commands.h"
#include "cli/parameter_files.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "params/parameter_list.h"
#include "platform/files.h"
#include "platform/shown_text.h"

namespace kinexa::cli {

namespace {

// "QM18 SN 18000901" or "QM12".
std::string driveName(const BackedUpPort& port) {
  if (port.model.empty()) return "drive not identified";
  return port.serial.empty() ? port.model : port.model + " SN " + port.serial;
}

bool sameDrive(const BackedUpPort& a, const BackedUpPort& b) {
  return a.model == b.model && !a.serial.empty() && a.serial == b.serial;
}

// The same port holding the same model, where the serial numbers do not tell them apart; or
// the same port where one visit's drive failed before it told its model.
bool samePlace(const BackedUpPort& a, const BackedUpPort& b) {
  if (a.port != b.port) return false;
  if (a.model.empty() || b.model.empty())
    return a.model.empty() == b.model.empty() || a.status == kBackupFailed ||
           b.status == kBackupFailed;
  return a.model == b.model && (a.serial.empty() || b.serial.empty() || a.serial == b.serial);
}

struct Match {
  const BackedUpPort* was;
  const BackedUpPort* now;
  bool byModel;  // matched as the only one of its model left, without a serial number
};

struct Totals {
  int added = 0;
  int removed = 0;
  int moved = 0;
  int changedDrives = 0;
  int changedParameters = 0;
  int notCompared = 0;
};

// Prints every parameter whose value differs between the two files; the count, or nothing
// when a file cannot be read.
std::optional<int> printChangedParameters(const std::string& pathA, const std::string& pathB,
                                          int languageIndex, const std::string& heading) {
  ParameterFile a;
  ParameterFile b;
  if (!readParameterFile(pathA, a) || !readParameterFile(pathB, b)) return std::nullopt;
  const int model = modelOfFile(pathA, a);
  if (model == 0 || modelOfFile(pathB, b) != model) return std::nullopt;
  int changed = 0;
  for (const ParameterLine& line : parameterLines(
           model, languageIndex, [&](Family f, int n) { return fileValueText(a, f, n); })) {
    const std::string later = fileValueText(b, line.family, line.number);
    if (later == line.value) continue;
    if (changed++ == 0) std::printf("%s\n", heading.c_str());
    std::printf("      %-5s %-9s %-9s %s\n", line.name.c_str(), toTerminal(line.value).c_str(),
                toTerminal(later).c_str(), toTerminal(line.label).c_str());
  }
  return changed;
}

// One visit to compare: its index file and how it is named in the summary.
struct Visit {
  std::string index;  // the path of its index.json
  std::string shown;  // the folder for a folder's first visit, else the index's path
};

// A visit as the summary names it: a folder of one visit by the folder, else by its index.
Visit visitOf(const std::string& folder, const std::string& index, std::size_t visitsInFolder) {
  const bool first = index == folder + "/" + indexJsonName(1);
  return {index, first && visitsInFolder == 1 ? folder : index};
}

// The two visits the arguments name, or why they name none.
Status visitsToCompare(const std::vector<std::string>& given, Visit& a, Visit& b) {
  std::vector<Visit> visits;
  for (const std::string& argument : given) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(argument, error);
    if (status.type() == std::filesystem::file_type::not_found)
      return failed(argument + ": no such folder or index file (not a backup folder?)");
    if (status.type() != std::filesystem::file_type::directory) {
      visits.push_back({argument, argument});
      continue;
    }
    const std::vector<std::string> indexes = visitIndexPaths(argument);
    if (indexes.empty())
      return failed(argument + ": holds no " + indexJsonName(1) + " (not a backup folder?)");
    if (given.size() == 1) {
      if (indexes.size() < 2)
        return failed(argument + ": holds one visit only (" + indexJsonName(1) +
                      "): name the backup to compare it with");
      visits.push_back(visitOf(argument, indexes[indexes.size() - 2], indexes.size()));
    }
    visits.push_back(visitOf(argument, indexes.back(), indexes.size()));
  }
  a = visits[0];
  b = visits[1];
  return okStatus();
}

const char* visitsNotBackedUp(bool inA, bool inB) {
  return inA && inB ? "A and B" : inA ? "A" : "B";
}

}  // namespace

int runCompare(const MachineOptions& machine) {
  Visit visitA;
  Visit visitB;
  BackupIndex a;
  BackupIndex b;
  Status named = visitsToCompare(machine.folders, visitA, visitB);
  for (const auto& [visit, index] : {std::pair{&visitA, &a}, std::pair{&visitB, &b}}) {
    if (named.ok()) named = readBackupIndex(visit->index, *index);
  }
  if (!named.ok()) {
    std::fprintf(stderr, "kinexa-cli: %s\n", escapeControls(named.text).c_str());
    return kExitUsage;
  }
  const std::string folderA = folderOfPath(visitA.index);
  const std::string folderB = folderOfPath(visitB.index);
  const int languageIndex = machine.language == "en" ? 1 : 0;
  // The drives each visit found: backed up or not. A drive one visit could not back up is
  // matched as well, so that it is told once as not backed up, not as removed (or added) too.
  const auto found = [](const BackedUpPort& port) {
    return port.status == kBackupSaved || port.status == kBackupFailed;
  };
  std::vector<const BackedUpPort*> earlier;
  std::vector<const BackedUpPort*> later;
  for (const BackedUpPort& port : a.ports)
    if (found(port)) earlier.push_back(&port);
  for (const BackedUpPort& port : b.ports)
    if (found(port)) later.push_back(&port);

  // Serial numbers first, then places.
  std::vector<Match> pairs;
  std::vector<bool> takenA(earlier.size());
  std::vector<bool> takenB(later.size());
  for (const auto& match : {sameDrive, samePlace}) {
    for (std::size_t j = 0; j < later.size(); ++j) {
      for (std::size_t i = 0; i < earlier.size() && !takenB[j]; ++i) {
        if (takenA[i] || !match(*earlier[i], *later[j])) continue;
        takenA[i] = takenB[j] = true;
        pairs.push_back({earlier[i], later[j], false});
      }
    }
  }
  // Last, a drive without a serial number that moved: the one left of its model on each side.
  const auto leftOf = [](const std::vector<const BackedUpPort*>& drives,
                         const std::vector<bool>& taken, const std::string& model) {
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < drives.size(); ++i)
      if (!taken[i] && drives[i]->model == model && drives[i]->serial.empty()) left.push_back(i);
    return left;
  };
  for (std::size_t j = 0; j < later.size(); ++j) {
    if (takenB[j] || !later[j]->serial.empty() || later[j]->model.empty()) continue;
    const std::vector<std::size_t> fromA = leftOf(earlier, takenA, later[j]->model);
    if (fromA.size() != 1 || leftOf(later, takenB, later[j]->model).size() != 1) continue;
    takenA[fromA[0]] = takenB[j] = true;
    pairs.push_back({earlier[fromA[0]], later[j], true});
  }

  // In the order of the later visit's ports.
  std::sort(pairs.begin(), pairs.end(),
            [](const Match& x, const Match& y) { return x.now->port < y.now->port; });
  Totals totals;
  const auto notBackedUp = [&](const BackedUpPort& port, bool inA, bool inB) {
    ++totals.notCompared;
    std::printf("%s  %s: not backed up in %s (%s)\n", port.port.c_str(), driveName(port).c_str(),
                visitsNotBackedUp(inA, inB), port.reason.c_str());
  };
  for (const auto& [was, now, byModel] : pairs) {
    std::string heading = now->port + "  " + driveName(*now);
    if (was->port != now->port) {
      ++totals.moved;
      std::printf("%s: moved from %s%s\n", heading.c_str(), was->port.c_str(),
                  byModel ? " (no serial number: the only one of its model)" : "");
      heading = "";
    }
    const bool failedA = was->status == kBackupFailed;
    const bool failedB = now->status == kBackupFailed;
    if (failedA || failedB) {
      notBackedUp(failedB ? *now : *was, failedA, failedB);
      continue;
    }
    const std::optional<int> changed = printChangedParameters(
        folderA + "/" + was->parameterFile, folderB + "/" + now->parameterFile, languageIndex,
        heading.empty() ? "      parameters changed:" : heading + ":");
    if (!changed) {
      ++totals.notCompared;
      std::printf("%s  %s: parameters not compared\n", now->port.c_str(), driveName(*now).c_str());
    } else if (*changed > 0) {
      ++totals.changedDrives;
      totals.changedParameters += *changed;
    }
  }
  for (std::size_t j = 0; j < later.size(); ++j) {
    if (takenB[j]) continue;
    if (later[j]->status == kBackupFailed) {
      notBackedUp(*later[j], false, true);
      continue;
    }
    ++totals.added;
    std::printf("%s  %s: added\n", later[j]->port.c_str(), driveName(*later[j]).c_str());
  }
  for (std::size_t i = 0; i < earlier.size(); ++i) {
    if (takenA[i]) continue;
    if (earlier[i]->status == kBackupFailed) {
      notBackedUp(*earlier[i], true, false);
      continue;
    }
    ++totals.removed;
    std::printf("%s  %s: removed\n", earlier[i]->port.c_str(), driveName(*earlier[i]).c_str());
  }
  const int changes =
      totals.added + totals.removed + totals.moved + totals.changedDrives + totals.notCompared;
  std::fprintf(stderr,
               "A = %s, B = %s: %zu drives in A, %zu in B; %d added, %d removed, %d moved, %d "
               "parameters changed on %d drives%s\n",
               escapeControls(visitA.shown).c_str(), escapeControls(visitB.shown).c_str(),
               earlier.size(), later.size(), totals.added, totals.removed, totals.moved,
               totals.changedParameters, totals.changedDrives,
               totals.notCompared > 0
                   ? (", " + std::to_string(totals.notCompared) + " not compared").c_str()
                   : "");
  return changes == 0 ? kExitOk : kExitFailed;
}

}  // namespace kinexa::cli
