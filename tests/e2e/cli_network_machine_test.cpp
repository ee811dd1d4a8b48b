// scan and backup over network ports, against kinexa-drive-sim's own server (RFC 2217; a raw
// TCP client reaches its line at the drive's rate as it stands).
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A QM11 at 9600 behind its own server on loopback.
struct ListeningDrive {
  ListeningDrive() : sim({KINEXA_DRIVE_SIM_PATH, "QM11@9600", "--listen", "0"}) {
    url = sim.firstLine();
    port = url.substr(url.rfind(':') + 1);
  }
  BackgroundProcess sim;
  std::string url;   // rfc2217://127.0.0.1:PORT
  std::string port;  // PORT
};

ProcessResult cli(std::vector<std::string> args) {
  args.insert(args.begin(), KINEXA_CLI_PATH);
  return runProcess(args, 60);
}

TEST(CliNetworkMachine, ARawTcpPortsRateIsTheServersUnknownWhileRfc2217ReportsTheConfirmedOne) {
  ListeningDrive drive;
  ASSERT_EQ(drive.url.rfind("rfc2217://127.0.0.1:", 0), 0u) << drive.url;
  const std::string raw = "tcp://127.0.0.1:" + drive.port;

  const ProcessResult scan = cli({"--com", "1=" + raw, "scan", "--json", "--timeout", "10"});
  EXPECT_EQ(scan.exitCode, 0) << scan.err;
  const auto line = nlohmann::json::parse(scan.out, nullptr, false);
  ASSERT_TRUE(line.is_object()) << scan.out;
  EXPECT_EQ(line["found"], true) << scan.out;
  EXPECT_TRUE(line["baud"].is_null()) << scan.out;

  const ProcessResult text = cli({"--com", "1=" + raw, "scan", "--timeout", "10"});
  EXPECT_TRUE(has(text.out, "COM1  " + raw + "  server's rate  QM11  ")) << text.out;

  const ProcessResult confirmed = cli({"--com", "1=" + drive.url, "scan", "--timeout", "10"});
  EXPECT_TRUE(has(confirmed.out, "COM1  " + drive.url + "  9600  QM11  ")) << confirmed.out;

  const std::string folder = temporaryPath("raw-tcp-backup");
  const ProcessResult backup = cli({"--com", "1=" + raw, "backup", folder, "--timeout", "30"});
  EXPECT_EQ(backup.exitCode, 0) << backup.err;
  EXPECT_TRUE(has(backup.err, "QM11 SN 11004711 at the server's rate, reading out")) << backup.err;
  const auto index = nlohmann::json::parse(readFile(folder + "/index.json"), nullptr, false);
  ASSERT_TRUE(index.is_object());
  EXPECT_EQ(index["ports"][0]["status"], "saved") << index.dump();
  EXPECT_TRUE(index["ports"][0]["baud"].is_null()) << index.dump();
  EXPECT_FALSE(has(readFile(folder + "/index.html"), "9600"));
  std::filesystem::remove_all(folder);
}

TEST(CliNetworkMachine, OneDeviceNamedByThreeSpellingsIsSearchedAndBackedUpOnce) {
  ListeningDrive drive;
  ListeningDrive other;  // the same host, another port: another device
  ASSERT_EQ(drive.url.rfind("rfc2217://127.0.0.1:", 0), 0u) << drive.url;
  ASSERT_EQ(other.url.rfind("rfc2217://127.0.0.1:", 0), 0u) << other.url;
  const std::vector<std::string> ports = {"--com", "1=" + drive.url,
                                          "--com", "2=rfc2217://LocalHost:" + drive.port,
                                          "--com", "3=tcp://127.0.0.1:" + drive.port,
                                          "--com", "4=" + other.url};

  std::vector<std::string> scanArgs = ports;
  scanArgs.insert(scanArgs.end(), {"scan", "--timeout", "10"});
  const ProcessResult scan = cli(scanArgs);
  EXPECT_EQ(scan.exitCode, 0) << scan.err;
  EXPECT_TRUE(has(scan.out, "COM1  " + drive.url + "  9600  QM11  ")) << scan.out;
  EXPECT_TRUE(has(scan.out, "COM2  rfc2217://LocalHost:" + drive.port +
                                "  the same device as COM1: not searched twice"))
      << scan.out;
  EXPECT_TRUE(has(scan.out, "COM3  tcp://127.0.0.1:" + drive.port +
                                "  the same device as COM1: not searched twice"))
      << scan.out;
  EXPECT_TRUE(has(scan.out, "COM4  " + other.url + "  9600  QM11  ")) << scan.out;
  EXPECT_FALSE(has(scan.out + scan.err, "busy")) << scan.out << scan.err;
  EXPECT_TRUE(has(scan.err, "2 drives on 4 ports")) << scan.err;

  const std::string folder = temporaryPath("one-device-backup");
  std::vector<std::string> backupArgs = ports;
  backupArgs.insert(backupArgs.end(), {"backup", folder, "--timeout", "30"});
  const ProcessResult backup = cli(backupArgs);
  EXPECT_EQ(backup.exitCode, 0) << backup.err;
  EXPECT_TRUE(has(backup.out, "backed up 2 drives of 4 ports")) << backup.out;
  const auto index = nlohmann::json::parse(readFile(folder + "/index.json"), nullptr, false);
  ASSERT_TRUE(index.is_object());
  const std::vector<std::string> statuses = {"saved", "same device", "same device", "saved"};
  for (std::size_t i = 0; i < statuses.size(); ++i)
    EXPECT_EQ(index["ports"][i]["status"], statuses[i]) << index.dump();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kinexa::test
