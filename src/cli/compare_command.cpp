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
#include "cli/json_output.h"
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

// The drive as the JSON of compare names it: its port in the later visit, model and serial.
Json driveJson(const BackedUpPort& port, const char* outcome) {
  return {
      {"port", port.port}, {"model", port.model}, {"serial", port.serial}, {"outcome", outcome}};
}

// Prints every parameter whose value differs between the two files, or with `changes` puts
// each there; the count, or nothing when a file cannot be read.
std::optional<int> printChangedParameters(const std::string& pathA, const std::string& pathB,
                                          int languageIndex, const std::string& heading,
                                          Json* changes) {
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
    if (changes != nullptr) {
      ++changed;
      changes->push_back({{"name", toUtf8(line.name)},
                          {"a", toUtf8(line.value)},
                          {"b", toUtf8(later)},
                          {"label", toUtf8(line.label)}});
      continue;
    }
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

// The two visits the arguments name, with their indexes read; the command ends when they
// name none or an index cannot be read.
Ending readVisits(const std::vector<std::string>& given, Visit& visitA, Visit& visitB,
                  BackupIndex& a, BackupIndex& b) {
  Status named = visitsToCompare(given, visitA, visitB);
  for (const auto& [visit, index] : {std::pair{&visitA, &a}, std::pair{&visitB, &b}}) {
    if (named.ok()) named = readBackupIndex(visit->index, *index);
  }
  if (named.ok()) return std::nullopt;
  std::fprintf(stderr, "kinexa-cli: %s\n", escapeControls(named.text).c_str());
  return kExitUsage;
}

// The drives a visit found: backed up or not. A drive one visit could not back up is matched
// as well, so that it is told once as not backed up, not as removed (or added) too.
std::vector<const BackedUpPort*> drivesFound(const BackupIndex& index) {
  std::vector<const BackedUpPort*> drives;
  for (const BackedUpPort& port : index.ports)
    if (port.status == kBackupSaved || port.status == kBackupFailed) drives.push_back(&port);
  return drives;
}

// The drives of the two visits, and which of them are matched.
struct Matching {
  std::vector<const BackedUpPort*> earlier;
  std::vector<const BackedUpPort*> later;
  std::vector<bool> takenA;
  std::vector<bool> takenB;
  std::vector<Match> pairs;  // in the order of the later visit's ports
};

// A drive without a serial number that moved: the indexes of those left of its model.
std::vector<std::size_t> leftOfModel(const std::vector<const BackedUpPort*>& drives,
                                     const std::vector<bool>& taken, const std::string& model) {
  std::vector<std::size_t> left;
  for (std::size_t i = 0; i < drives.size(); ++i)
    if (!taken[i] && drives[i]->model == model && drives[i]->serial.empty()) left.push_back(i);
  return left;
}

// Serial numbers first, then places; last, a drive without a serial number that moved: the
// one left of its model on each side.
Matching matchDrives(const BackupIndex& a, const BackupIndex& b) {
  Matching m{drivesFound(a), drivesFound(b), {}, {}, {}};
  m.takenA.assign(m.earlier.size(), false);
  m.takenB.assign(m.later.size(), false);
  for (const auto& match : {sameDrive, samePlace}) {
    for (std::size_t j = 0; j < m.later.size(); ++j) {
      for (std::size_t i = 0; i < m.earlier.size() && !m.takenB[j]; ++i) {
        if (m.takenA[i] || !match(*m.earlier[i], *m.later[j])) continue;
        m.takenA[i] = m.takenB[j] = true;
        m.pairs.push_back({m.earlier[i], m.later[j], false});
      }
    }
  }
  for (std::size_t j = 0; j < m.later.size(); ++j) {
    const BackedUpPort& now = *m.later[j];
    if (m.takenB[j] || !now.serial.empty() || now.model.empty()) continue;
    const std::vector<std::size_t> fromA = leftOfModel(m.earlier, m.takenA, now.model);
    if (fromA.size() != 1 || leftOfModel(m.later, m.takenB, now.model).size() != 1) continue;
    m.takenA[fromA[0]] = m.takenB[j] = true;
    m.pairs.push_back({m.earlier[fromA[0]], m.later[j], true});
  }
  std::sort(m.pairs.begin(), m.pairs.end(),
            [](const Match& x, const Match& y) { return x.now->port < y.now->port; });
  return m;
}

// With `drive`, the drive's JSON takes what the line would say.
void tellNotBackedUp(const BackedUpPort& port, bool inA, bool inB, Totals& totals, Json* drive) {
  ++totals.notCompared;
  if (drive != nullptr) {
    (*drive)["outcome"] = "not_backed_up";
    (*drive)["not_backed_up_in"] = visitsNotBackedUp(inA, inB);
    (*drive)["reason"] = port.reason;
    return;
  }
  std::printf("%s  %s: not backed up in %s (%s)\n", port.port.c_str(), driveName(port).c_str(),
              visitsNotBackedUp(inA, inB), port.reason.c_str());
}

// A drive both visits found: moved or not, its parameters that changed, or why they were not
// compared. With `drives`, each drive goes there as JSON, unchanged ones too.
void compareMatched(const Match& pair, const std::string& folderA, const std::string& folderB,
                    int languageIndex, Totals& totals, Json* drives) {
  const BackedUpPort& was = *pair.was;
  const BackedUpPort& now = *pair.now;
  if (drives != nullptr) {
    Json drive = driveJson(now, "unchanged");
    if (was.port != now.port) {
      ++totals.moved;
      drive["moved_from"] = was.port;
      drive["matched_by_model"] = pair.byModel;
    }
    if (was.status == kBackupFailed || now.status == kBackupFailed) {
      const bool failedB = now.status == kBackupFailed;
      tellNotBackedUp(failedB ? now : was, was.status == kBackupFailed, failedB, totals, &drive);
    } else {
      Json changes = Json::array();
      const std::optional<int> changed =
          printChangedParameters(folderA + "/" + was.parameterFile,
                                 folderB + "/" + now.parameterFile, languageIndex, "", &changes);
      if (!changed) {
        ++totals.notCompared;
        drive["outcome"] = "not_compared";
      } else if (*changed > 0) {
        ++totals.changedDrives;
        totals.changedParameters += *changed;
        drive["outcome"] = "changed";
        drive["parameters"] = std::move(changes);
      }
    }
    drives->push_back(std::move(drive));
    return;
  }
  std::string heading = now.port + "  " + driveName(now);
  if (was.port != now.port) {
    ++totals.moved;
    std::printf("%s: moved from %s%s\n", heading.c_str(), was.port.c_str(),
                pair.byModel ? " (no serial number: the only one of its model)" : "");
    heading = "";
  }
  const bool failedA = was.status == kBackupFailed;
  const bool failedB = now.status == kBackupFailed;
  if (failedA || failedB) {
    tellNotBackedUp(failedB ? now : was, failedA, failedB, totals, nullptr);
    return;
  }
  const std::optional<int> changed = printChangedParameters(
      folderA + "/" + was.parameterFile, folderB + "/" + now.parameterFile, languageIndex,
      heading.empty() ? "      parameters changed:" : heading + ":", nullptr);
  if (!changed) {
    ++totals.notCompared;
    std::printf("%s  %s: parameters not compared\n", now.port.c_str(), driveName(now).c_str());
  } else if (*changed > 0) {
    ++totals.changedDrives;
    totals.changedParameters += *changed;
  }
}

// A drive only one visit found: added (in B) or removed (in A), or not backed up there.
void tellUnmatched(const std::vector<const BackedUpPort*>& drives, const std::vector<bool>& taken,
                   bool inA, Totals& totals, Json* json) {
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (taken[i]) continue;
    if (json != nullptr) {
      Json drive = driveJson(*drives[i], inA ? "removed" : "added");
      if (drives[i]->status == kBackupFailed)
        tellNotBackedUp(*drives[i], inA, !inA, totals, &drive);
      else
        ++(inA ? totals.removed : totals.added);
      json->push_back(std::move(drive));
      continue;
    }
    if (drives[i]->status == kBackupFailed) {
      tellNotBackedUp(*drives[i], inA, !inA, totals, nullptr);
      continue;
    }
    ++(inA ? totals.removed : totals.added);
    std::printf("%s  %s: %s\n", drives[i]->port.c_str(), driveName(*drives[i]).c_str(),
                inA ? "removed" : "added");
  }
}

}  // namespace

int runCompare(const MachineOptions& machine) {
  Visit visitA;
  Visit visitB;
  BackupIndex a;
  BackupIndex b;
  if (const Ending end = readVisits(machine.folders, visitA, visitB, a, b)) return *end;
  const std::string folderA = folderOfPath(visitA.index);
  const std::string folderB = folderOfPath(visitB.index);
  const int languageIndex = machine.language == "en" ? 1 : 0;

  const Matching m = matchDrives(a, b);
  Totals totals;
  Json drives = Json::array();
  Json* json = machine.json ? &drives : nullptr;
  for (const Match& pair : m.pairs)
    compareMatched(pair, folderA, folderB, languageIndex, totals, json);
  tellUnmatched(m.later, m.takenB, false, totals, json);
  tellUnmatched(m.earlier, m.takenA, true, totals, json);
  if (json != nullptr && !printJson({{"a", visitA.shown},
                                     {"b", visitB.shown},
                                     {"drives", std::move(drives)},
                                     {"summary",
                                      {{"drives_a", m.earlier.size()},
                                       {"drives_b", m.later.size()},
                                       {"added", totals.added},
                                       {"removed", totals.removed},
                                       {"moved", totals.moved},
                                       {"changed_parameters", totals.changedParameters},
                                       {"changed_drives", totals.changedDrives},
                                       {"not_compared", totals.notCompared}}}}))
    return kExitFailed;

  const int changes =
      totals.added + totals.removed + totals.moved + totals.changedDrives + totals.notCompared;
  std::fprintf(stderr,
               "A = %s, B = %s: %zu drives in A, %zu in B; %d added, %d removed, %d moved, %d "
               "parameters changed on %d drives%s\n",
               escapeControls(visitA.shown).c_str(), escapeControls(visitB.shown).c_str(),
               m.earlier.size(), m.later.size(), totals.added, totals.removed, totals.moved,
               totals.changedParameters, totals.changedDrives,
               totals.notCompared > 0
                   ? (", " + std::to_string(totals.notCompared) + " not compared").c_str()
                   : "");
  return changes == 0 ? kExitOk : kExitFailed;
}

}  // namespace kinexa::cli
