// The index of a machine's backup (kinexa-cli backup DIR): what each port held and which
// files were written for it, as index.json for scripts (and for compare) and as index.html
// for a browser. Both lie in the backup folder beside the files they name. Each visit to a
// folder keeps an index of its own, never replaced: index.json and index.html for the first,
// index-2.json and index-2.html for the second, and so on, each naming only its own files.
#pragma once

#include <string>
#include <vector>

#include "base/status.h"

namespace kinexa::cli {

// What became of one port.
inline constexpr const char* kBackupSaved = "saved";             // both files written
inline constexpr const char* kBackupFailed = "failed";           // a drive, not backed up
inline constexpr const char* kBackupNoDrive = "no drive";        // nothing answered
inline constexpr const char* kBackupSameDevice = "same device";  // as an earlier port

struct BackedUpPort {
  std::string port;      // "COM3"
  std::string device;    // as it may be shown (credentials masked)
  std::string status;    // one of the kBackup... texts
  int baudRate = 0;      // 0: the line ran at the server's rate, not known (raw TCP); null in JSON
  std::string model;     // "QM18"; empty without a drive
  std::string identity;  // the identity line, UTF-8
  std::string serial;    // empty for a model whose identity has none
  std::string parameterFile;  // a file name in the folder; empty when none was written
  std::string report;         // the same for the service report
  std::string reason;         // why not saved; the port it shares a device with
};

struct BackupIndex {
  std::string created;  // "2027-01-03 14:05"
  std::string tool;     // "kinexa-cli 1.18"
  std::vector<BackedUpPort> ports;
};

// "index.json" for visit 1, "index-2.json" for visit 2, ...; the same with ".html".
std::string indexJsonName(int visit);
std::string indexHtmlName(int visit);
// The number of the visit whose index a file name is (as above), 0 for any other name.
int visitOfIndexName(const std::string& name);

// The paths of the visits' index.json files in `folder`, oldest (lowest number) first; empty
// when there is none or the folder cannot be read.
std::vector<std::string> visitIndexPaths(const std::string& folder);

std::string backupIndexJson(const BackupIndex& index);
// A page of its own (no script, no outside resource): the drives, links to their files and
// to `jsonName` (the same visit as data), and what failed. Every text from a drive or a path
// is escaped.
std::string backupIndexHtml(const BackupIndex& index, const std::string& jsonName);

// Reads the index file at `path`; a failure says why (missing, damaged, a file name that is
// not a plain name in the index's folder).
Status readBackupIndex(const std::string& path, BackupIndex& index);

}  // namespace kinexa::cli
