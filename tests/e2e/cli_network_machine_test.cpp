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

}  // namespace
}  // namespace kinexa::test
