// A whole machine at once: kinexa-cli scan, backup and compare against many simulated drives
// on pseudo-terminals, each of another model and rate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;

// Drives of a machine, COM N = the N-th of `specs`.
struct Machine {
  // Starts one simulator per spec, in order. A drive's place in the list fixes its port, so
  // drives[0] is COM1. One that did not start keeps its place with an empty path, which is why the
  // tests check ready() before they call cli().
  explicit Machine(const std::vector<std::vector<std::string>>& specs) {
    for (const auto& spec : specs) drives.push_back(std::make_unique<LoggedDrive>(spec));
  }
  // Without this check cli() could pass a mapping such as "3=", with no device after the equals
  // sign, and the test would fail far from the cause.
  bool ready() const {
    for (const auto& drive : drives)
      if (drive->path.empty()) return false;
    return true;
  }
  // kinexa-cli with drive i on COM i+1, `extra` --com mappings, then `args`.
  ProcessResult cli(const std::vector<std::string>& args,
                    const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> argv = {KINEXA_CLI_PATH};
    for (std::size_t i = 0; i < drives.size(); ++i)
      argv.insert(argv.end(), {"--com", std::to_string(i + 1) + "=" + drives[i]->path});
    // Extra mappings follow the drives' own and come before the command word. They may name a
    // device that is already mapped, which is how a test gives one drive two ports.
    for (const std::string& mapping : extra) argv.insert(argv.end(), {"--com", mapping});
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, 120);
  }
  // Held by pointer, so a growing vector moves the pointers and each drive object stays where it
  // was built.
  std::vector<std::unique_ptr<LoggedDrive>> drives;
};

// Eight axes of eight models at mixed rates; COM 9 leads to the device of COM 2.
const std::vector<std::vector<std::string>> kEightAxes = {
    {"QM11@9600"},   {"QM12@19200"},  {"QM13@38400"},   {"QM14@57600"},
    {"QM15@115200"}, {"QM16LV@9600"}, {"QM17TS@38400"}, {"QM18@57600"}};

// A temporary folder's name with nothing there: the backup makes the folder.
std::string absentFolder(const std::string& name) {
  const std::string folder = temporaryPath(name);
  // Clears what an earlier run left, contents included. A path that does not exist is no error
  // here.
  fs::remove_all(folder);
  return folder;
}

// Parses with exceptions off: text that is not JSON gives a discarded value, so a caller can check
// is_object() and print the raw text instead of ending in a throw.
nlohmann::json readIndex(const std::string& folder) {
  return nlohmann::json::parse(readText(folder + "/index.json"), nullptr, false);
}

TEST(CliMachine, ScanFindsEveryDriveAtOnceAndTellsWhyAPortHasNone) {
  Machine machine(kEightAxes);
  ASSERT_TRUE(machine.ready());
  // drives[1] is the QM12 on COM2, so COM9 becomes a second name for the same terminal.
  const ProcessResult r = machine.cli({"scan"}, {"9=" + machine.drives[1]->path});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const struct {
    const char* port;
    const char* baudAndModel;
  } expected[] = {{"COM1", "9600  QM11"},    {"COM2", "19200  QM12"},  {"COM3", "38400  QM13"},
                  {"COM4", "57600  QM14"},   {"COM5", "115200  QM15"}, {"COM6", "9600  QM16LV"},
                  {"COM7", "38400  QM17TS"}, {"COM8", "57600  QM18"}};
  // Row i is paired with drives[i], so the table must keep the order of kEightAxes. The two spaces
  // after the model end the name: a row for "QM17" would not match a line that says "QM17TS".
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_TRUE(has(r.out, std::string(expected[i].port) + "  " + machine.drives[i]->path + "  " +
                               expected[i].baudAndModel + "  "))
        << expected[i].port << "\n"
        << r.out;
  EXPECT_TRUE(has(r.out, "COM9  " + machine.drives[1]->path +
                             "  the same device as COM2: not searched twice\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "  QM18  QM18    FW V4.01")) << r.out;
  EXPECT_TRUE(has(r.err, "kinexa-cli: 8 drives on 9 ports")) << r.err;
  // Side by side: about the slowest search, far from the sum of eight.
  EXPECT_LT(r.seconds, 20) << r.err;
  // The drive on COM 2 was searched once: its log holds one identification.
  const std::vector<std::string> heard = machine.drives[1]->commands();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "a1"), 1);
}

TEST(CliMachine, ScanAsJsonLinesAndWithoutAnyDrive) {
  LoggedDrive drive({"QM14@38400"});
  ASSERT_FALSE(drive.path.empty());
  const ProcessResult r = runProcess({KINEXA_CLI_PATH, "--com", "1=" + drive.path, "--com",
                                      "2=/dev/kinexa-no-port", "scan", "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  // Keyed by port, so the test does not depend on the order in which the ports report.
  std::map<std::string, nlohmann::json> byPort;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(object.is_object()) << line;
    byPort[object.value("port", "")] = object;
  }
  // Checked first because operator[] would quietly add a null entry for a port that was not
  // reported.
  ASSERT_TRUE(byPort.count("COM1") && byPort.count("COM2")) << r.out;
  EXPECT_EQ(byPort["COM1"]["found"], true);
  EXPECT_EQ(byPort["COM1"]["baud"], 38400);
  EXPECT_EQ(byPort["COM1"]["model"], "QM14");
  EXPECT_EQ(byPort["COM1"]["serial"], "14000318");
  EXPECT_EQ(byPort["COM2"]["found"], false);
  EXPECT_EQ(byPort["COM2"]["reason"], "cannot open /dev/kinexa-no-port: no such device");

  // Neither port leads to a drive, so the backup ends with 3, not with the 1 it gives when only
  // some drives fail.
  const ProcessResult none =
      runProcess({KINEXA_CLI_PATH, "--com", "1=/dev/kinexa-no-port", "--com",
                  "2=/dev/kinexa-no-port-2", "backup", absentFolder("no-drives")});
  EXPECT_EQ(none.exitCode, 3) << none.err;
  EXPECT_TRUE(has(none.err, "no drive answered on any port")) << none.err;
}

TEST(CliMachine, BackupSavesEveryDriveWithItsReportAndAnIndexBesideEarlierFiles) {
  Machine machine(kEightAxes);
  ASSERT_TRUE(machine.ready());
  const std::string folder = absentFolder("backup");
  // Made in advance here, unlike in the other tests, so that it can already hold files when the
  // backup starts.
  fs::create_directory(folder);
  // A file of an earlier visit, and one of the technician's own: both kept.
  std::ofstream(folder + "/COM1_QM11_11004711.Q11") << "earlier";
  std::ofstream(folder + "/notes.txt") << "belt changed";
  const ProcessResult r = machine.cli({"backup", folder}, {"9=" + machine.drives[1]->path});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "backed up 8 drives of 9 ports to " + folder)) << r.out;
  EXPECT_EQ(readText(folder + "/COM1_QM11_11004711.Q11"), "earlier");
  EXPECT_EQ(readText(folder + "/notes.txt"), "belt changed");
  // A name is built from port, model, serial number and the model's extension. The QM12 has no
  // serial number, so that part is left out. COM1's plain name is taken by the earlier file, so
  // the new one gets "-2". COM5 and COM7 are not listed; the count of saved ports below covers
  // them.
  const char* files[] = {"COM1_QM11_11004711-2.Q11", "COM2_QM12.Q12",
                         "COM3_QM13_13002205.Q13",   "COM4_QM14_14000318.Q14",
                         "COM6_QM16LV_160042.Q16",   "COM8_QM18_18000901.Q18"};
  for (const char* name : files) {
    EXPECT_TRUE(fs::is_regular_file(folder + "/" + name)) << name << "\n" << r.err;
    // The report shares the stem of its parameter file, suffix included: COM1_QM11_11004711-2.Q11
    // goes with COM1_QM11_11004711-2.pdf. Only the leading PDF signature is compared, not the
    // contents.
    const std::string report = fs::path(name).replace_extension(".pdf").string();
    EXPECT_EQ(readText(folder + "/" + report).substr(0, 5), "%PDF-") << report;
  }
  EXPECT_EQ(fs::file_size(folder + "/COM8_QM18_18000901.Q18"), 1775u);
  EXPECT_TRUE(has(r.err, "COM8 (" + machine.drives[7]->path +
                             "): QM18 SN 18000901 at 57600 baud, reading out\n"))
      << r.err;
  EXPECT_TRUE(has(
      r.err, "COM9 (" + machine.drives[1]->path + "): the same device as COM2: not read twice\n"))
      << r.err;

  const nlohmann::json index = readIndex(folder);
  ASSERT_TRUE(index.is_object()) << readText(folder + "/index.json");
  // Nine entries for eight drives: the port that repeats a device has its own entry with its own
  // status. Entries stand in port order, so [0] is COM1 and [8] is COM9.
  ASSERT_EQ(index["ports"].size(), 9u);
  int saved = 0;
  for (const auto& port : index["ports"]) saved += port["status"] == "saved" ? 1 : 0;
  EXPECT_EQ(saved, 8);
  EXPECT_EQ(index["ports"][0]["parameterFile"], "COM1_QM11_11004711-2.Q11");
  EXPECT_EQ(index["ports"][8]["status"], "same device");
  const std::string page = readText(folder + "/index.html");
  EXPECT_TRUE(has(page, "<a href=\"COM4_QM14_14000318.pdf\">")) << page;
  EXPECT_TRUE(has(page, "<a href=\"index.json\">")) << page;
  // No temporary file is left of any write.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(has(entry.path().filename().string(), ".tmp")) << entry.path();
}

TEST(CliMachine, ADriveLostOrSilentMidReadOutFailsAloneAndAFolderThatCannotBeWrittenIsRefused) {
  // One drive without a fault, one that falls silent and one that disconnects. The counts are high
  // enough for both faulty drives to be found first, so the loss comes during the read-out.
  Machine machine({{"QM11@19200"},
                   {"QM14@38400", "--fault", "silent-after=20"},
                   {"QM13@57600", "--fault", "disconnect-after=25"}});
  ASSERT_TRUE(machine.ready());
  const std::string folder = absentFolder("partial");
  const ProcessResult r = machine.cli({"backup", folder, "--timeout", "10"});
  // 1 although COM1 was saved: a single drive that failed is enough, and a script can tell this
  // from a full backup.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(fs::is_regular_file(folder + "/COM1_QM11_11004711.Q11")) << r.err;
  EXPECT_TRUE(has(r.out, "backed up 1 drive of 3 ports")) << r.out;
  EXPECT_TRUE(has(r.out, "not backed up: COM2 (the link was lost during the read-out)")) << r.out;
  EXPECT_TRUE(has(r.out, "not backed up: COM3 (the link was lost during the read-out)")) << r.out;
  const nlohmann::json index = readIndex(folder);
  ASSERT_TRUE(index.is_object());
  EXPECT_EQ(index["ports"][1]["status"], "failed");
  // The key is absent, not empty, so a reader of the index finds no file name for a drive that was
  // not saved.
  EXPECT_FALSE(index["ports"][1].contains("parameterFile"));
  EXPECT_TRUE(has(readText(folder + "/index.html"), "class=\"failed\""));

  // A folder that cannot be written: told before any drive is asked.
  const std::string file = temporaryPath("not-a-folder");
  // A regular file stands where the folder should be, so the backup cannot create or use it.
  std::ofstream(file) << "x";
  const ProcessResult refused = machine.cli({"backup", file});
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_TRUE(has(refused.err, "is not a folder")) << refused.err;
  // Reading out drives would take longer, so the short time supports that the refusal came first.
  EXPECT_LT(refused.seconds, 2);
}

TEST(CliMachine, CompareTellsDrivesAddedRemovedMovedAndEveryParameterChanged) {
  Machine machine({{"QM11@19200"}, {"QM14@38400"}, {"QM18@57600"}, {"QM12@9600"}});
  ASSERT_TRUE(machine.ready());
  // Takes the drive's place in the machine, not its COM number, because the ports are dealt out
  // anew for each visit.
  const auto path = [&](int i) { return machine.drives[static_cast<std::size_t>(i)]->path; };
  const std::string before = absentFolder("visit-1");
  const std::string after = absentFolder("visit-2");
  // Visit 1: COM1 QM11, COM2 QM14, COM3 QM18.
  ASSERT_EQ(runProcess({KINEXA_CLI_PATH, "--com", "1=" + path(0), "--com", "2=" + path(1), "--com",
                        "3=" + path(2), "backup", before},
                       120)
                .exitCode,
            0);
  // Between the visits the QM14 is recalibrated, the QM11 moves to COM5, the QM18 is taken
  // out and a QM12 comes in on COM1.
  ASSERT_EQ(runProcess({KINEXA_CLI_PATH, "--com", "1=" + path(1), "set", "e3", "1234"}).exitCode,
            0);
  // Drive 0 (QM11) goes to COM5, drive 1 (QM14) stays on COM2, drive 3 (QM12) takes COM1, and
  // drive 2 (QM18) is left out. The QM14's simulator has kept running since the set, so this
  // backup reads the new e3.
  ASSERT_EQ(runProcess({KINEXA_CLI_PATH, "--com", "5=" + path(0), "--com", "2=" + path(1), "--com",
                        "1=" + path(3), "backup", after},
                       120)
                .exitCode,
            0);
  const ProcessResult r = runProcess({KINEXA_CLI_PATH, "compare", before, after, "--lang", "en"});
  // compare ends with 1 when it finds differences, 0 when it finds none and 2 when a folder cannot
  // be used.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Drives are paired by serial number before port: the QM11 is followed from COM1 to COM5, and
  // the QM12 now on COM1 counts as added, not as a changed QM11.
  EXPECT_TRUE(has(r.out, "COM5  QM11 SN 11004711: moved from COM1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "COM2  QM14 SN 14000318:\n      e3    +0000000  +0001234  ")) << r.out;
  EXPECT_TRUE(has(r.out, "COM1  QM12: added\n")) << r.out;
  EXPECT_TRUE(has(r.out, "COM3  QM18 SN 18000901: removed\n")) << r.out;
  // The move does not count as a parameter change: the one changed parameter is the QM14's e3.
  EXPECT_TRUE(has(r.err, "1 added, 1 removed, 1 moved, 1 parameters changed on 1 drives")) << r.err;

  const ProcessResult same = runProcess({KINEXA_CLI_PATH, "compare", after, after});
  EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
  EXPECT_EQ(same.out, "");

  // The QM12 has no serial number: moved to COM4, it is still the one QM12 of the machine.
  const std::string moved = absentFolder("visit-3");
  // Copies the files directly inside the folder, so only the index has to be edited to stage a
  // move.
  fs::copy(after, moved);
  nlohmann::json index = readIndex(moved);
  for (auto& port : index["ports"])
    if (port["model"] == "QM12") port["port"] = "COM4";
  // The stream is a temporary, closed at the end of this statement, so the index is complete on
  // disk before the CLI reads it.
  std::ofstream(moved + "/index.json", std::ios::trunc) << index.dump();
  const ProcessResult byModel = runProcess({KINEXA_CLI_PATH, "compare", after, moved});
  EXPECT_EQ(byModel.exitCode, 1) << byModel.err;
  // Compared as a whole: the drives that did not change must print nothing.
  EXPECT_EQ(byModel.out,
            "COM4  QM12: moved from COM1 (no serial number: the only one of its model)\n");

  // A folder that holds no backup, a damaged index, an index naming a file outside its folder.
  const std::string damaged = absentFolder("damaged");
  fs::create_directory(damaged);
  // Cut off inside the array, so it cannot be parsed as JSON.
  std::ofstream(damaged + "/index.json") << "{\"ports\": [";
  const std::string outside = absentFolder("outside");
  fs::create_directory(outside);
  // Well-formed JSON this time; what must be refused is the "../" path that leads out of the
  // backup folder.
  std::ofstream(outside + "/index.json")
      << R"({"ports": [{"port": "COM1", "status": "saved", "model": "QM11",)"
      << R"( "parameterFile": "../../etc/passwd"}]})";
  const struct {
    std::string folder;
    const char* reason;
  } bad[] = {
      {temporaryPath("no-backup-here"), "no such folder or index file (not a backup folder?)"},
      {damaged, "damaged"},
      {outside, "names a file outside its folder"}};
  // The good folder is always the first argument, so each refusal is due to the second.
  for (const auto& c : bad) {
    const ProcessResult refused = runProcess({KINEXA_CLI_PATH, "compare", before, c.folder});
    EXPECT_EQ(refused.exitCode, 2) << c.folder;
    EXPECT_TRUE(has(refused.err, c.reason)) << refused.err;
  }
  // An edited index's texts reach the terminal escaped, never as control bytes.
  const std::string edited = absentFolder("edited");
  fs::create_directory(edited);
  std::ofstream(edited + "/index.json")
      << R"({"ports": [{"port": "COM1", "status": "failed", "model": "QM11",)"
      << R"( "reason": "\u001b[2Jgone"}]})";
  const ProcessResult shown = runProcess({KINEXA_CLI_PATH, "compare", before, edited});
  EXPECT_EQ(shown.exitCode, 1) << shown.err;
  // The doubled backslash expects the four visible characters \x1b in the output. The next check
  // uses a single one, which is the ESC byte itself, and that must not appear.
  EXPECT_TRUE(has(shown.out, "COM1  QM11: not backed up in B (\\x1b[2Jgone)")) << shown.out;
  EXPECT_FALSE(has(shown.out, "\x1b")) << shown.out;
}

}  // namespace
}  // namespace kinexa::test
