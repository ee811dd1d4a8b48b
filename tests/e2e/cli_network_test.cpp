// kinexa-cli through network ports served by Debian's ser2net, which nobody here wrote:
// kinexa-drive-sim's pty behind telnet with the COM-PORT-OPTION and behind raw TCP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// The tests put a real serial-to-network server between the tool and a simulated drive, then run
// the tool against the server's URL. The order of construction matters: the drive comes first
// because its pty path goes into the server's configuration, and the server's constructor waits
// for its ports before the tool is started. What the tool reports is checked in its output and
// exit code, and in one test also in its communication log. Tests that need the server first check
// that its program can be executed.
const char* const kSer2net = "/usr/sbin/ser2net";

// A loopback port nobody listens on now: bound, read back and given up.
int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The address still holds port 0, which asks the system to choose a free port; getsockname then
  // tells which one. If either call fails, 0 is returned.
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

bool accepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// ser2net serving one pty on two loopback ports: `telnetPort` as telnet(rfc2217) and `rawPort`
// as raw TCP at the pty's 9600 8N1.
struct Ser2net {
  explicit Ser2net(const std::string& pty)
      : telnetPort(freeLoopbackPort()), rawPort(freeLoopbackPort()), config(writeConfig(pty)) {
    start();
  }
  // Starts it (again, after stop()) on the same ports.
  void start() {
    process = std::make_unique<BackgroundProcess>(std::vector<std::string>{
        "/bin/sh", "-c", std::string("exec ") + kSer2net + " -n -u -c " + config + " 2>/dev/null"});
    // Up once both ports take connections; a probe only opens and closes a session.
    for (int tries = 0; tries < 100 && !(accepts(telnetPort) && accepts(rawPort)); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  void stop() { process->stop(); }
  ~Ser2net() { std::remove(config.c_str()); }
  std::string writeConfig(const std::string& pty) const {
    const std::string path = temporaryPath("ser2net.yaml");
    std::ofstream out(path);
    out << "connection: &telnet\n"
        << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnetPort << "\n"
        << "  connector: serialdev," << pty << ",9600n81,local\n"
        << "connection: &raw\n"
        << "  accepter: tcp,127.0.0.1," << rawPort << "\n"
        << "  connector: serialdev," << pty << ",9600n81,local\n";
    return path;
  }
  std::string telnetUrl() const { return "rfc2217://127.0.0.1:" + std::to_string(telnetPort); }
  std::string rawUrl() const { return "tcp://127.0.0.1:" + std::to_string(rawPort); }

  int telnetPort;
  int rawPort;
  std::string config;
  std::unique_ptr<BackgroundProcess> process;
};

ProcessResult cli(const std::string& url, std::vector<std::string> args, RunOptions options = {}) {
  args.insert(args.begin(), {KINEXA_CLI_PATH, "--com", "1=" + url});
  return runProcess(args, options);
}

TEST(CliSer2net, FindsADriveThroughTheServersBaudChangesAndLogsTheLineConfirmed) {
  ASSERT_EQ(::access(kSer2net, X_OK), 0) << "ser2net is missing: run scripts/setup";
  LoggedDrive drive({"QM11@57600"});
  ASSERT_FALSE(drive.path.empty());
  Ser2net server(drive.path);
  const std::string log = temporaryPath("network.log");
  const ProcessResult r = cli(server.telnetUrl(), {"--log", log, "identify", "--timeout", "20"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "\nQM11\n")) << r.out;
  EXPECT_TRUE(has(r.err, "  Searching... 57600 Baud\n  Reading motor type\n")) << r.err;
  // Each rate of the search was set on the server, and the server confirmed it.
  const std::string written = readText(log);
  for (const char* rate : {"9600", "19200", "38400", "57600"}) {
    const std::string line = std::string(rate) + " 8N1";
    EXPECT_TRUE(has(written, " open " + server.telnetUrl() + " " + line +
                                 " ok: the server confirmed " + line + "\n"))
        << rate << "\n"
        << written;
  }
  std::remove(log.c_str());
}

// A drive at 9600, the rate at which ser2net's raw port leaves the line.
struct DriveBehindSer2net {
  DriveBehindSer2net() : drive({"QM11@9600"}), server(drive.path) {}
  // The drive is declared before the server because the server's constructor takes its path;
  // destruction runs the other way, so the server goes first.
  LoggedDrive drive;
  Ser2net server;
};

void expectReadOutAndPoll(const std::string& url, bool readOut) {
  if (readOut) {
    const ProcessResult params = cli(url, {"params", "--timeout", "20"});
    EXPECT_EQ(params.exitCode, 0) << params.err;
    EXPECT_GT(std::count(params.out.begin(), params.out.end(), '\n'), 20) << params.out;
    // A parameter load: the drive's own set-up saved, then written back value by value.
    const std::string file = temporaryPath("through-the-server.Q11");
    const ProcessResult save = cli(url, {"save", file, "--timeout", "20"});
    EXPECT_EQ(save.exitCode, 0) << save.err;
    const ProcessResult load = cli(url, {"load", file, "--yes", "--timeout", "20"});
    EXPECT_EQ(load.exitCode, 0) << load.err;
    EXPECT_TRUE(has(load.out, "acknowledged")) << load.out;
    EXPECT_FALSE(has(load.out, "NO ANSWER")) << load.out;
    std::remove(file.c_str());
  }
  const ProcessResult monitor = cli(url, {"monitor", "--ticks", "5", "--csv", "--timeout", "20"});
  EXPECT_EQ(monitor.exitCode, 0) << monitor.err;
  EXPECT_EQ(std::count(monitor.out.begin(), monitor.out.end(), '\n'), 6) << monitor.out;
}

TEST(CliSer2net, ReadsOutAndPollsThroughTelnetAndTurnsAwayWhenTheServerIsBusy) {
  ASSERT_EQ(::access(kSer2net, X_OK), 0) << "ser2net is missing: run scripts/setup";
  DriveBehindSer2net behind;
  ASSERT_FALSE(behind.drive.path.empty());
  expectReadOutAndPoll(behind.server.telnetUrl(), true);
  // A server busy with another client turns the tool away: no drive, with the server's words.
  const int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(behind.server.telnetPort));
  // This connection holds the server's serial port while the tool runs; closing it earlier would
  // let the tool in. The read-out above has already ended, so the port is free to be taken.
  ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const ProcessResult busy = cli(behind.server.telnetUrl(), {"identify", "--timeout", "1"});
  ::close(other);
  EXPECT_EQ(busy.exitCode, 3) << busy.err;
  EXPECT_TRUE(has(busy.err, "closed the connection: \"Port already in use\"")) << busy.err;
}

TEST(CliSer2net, PollsThroughRawTcpWhoseLineIsTheServers) {
  ASSERT_EQ(::access(kSer2net, X_OK), 0) << "ser2net is missing: run scripts/setup";
  DriveBehindSer2net behind;
  ASSERT_FALSE(behind.drive.path.empty());
  // Raw TCP has no means to change the rate, so this works because the drive and the server's
  // configuration both use 9600.
  expectReadOutAndPoll(behind.server.rawUrl(), false);
  const ProcessResult ports = cli(behind.server.rawUrl(), {"ports"});
  EXPECT_TRUE(has(ports.out, "raw TCP server 127.0.0.1:" + std::to_string(behind.server.rawPort) +
                                 ": the line's rate is fixed by the server"))
      << ports.out;
}

TEST(CliSer2net, AServerKilledMidPollEndsAsALostLink) {
  ASSERT_EQ(::access(kSer2net, X_OK), 0) << "ser2net is missing: run scripts/setup";
  LoggedDrive drive({"QM11@9600"});
  ASSERT_FALSE(drive.path.empty());
  Ser2net server(drive.path);
  std::thread killer([&] {
    // Polling has begun once the drive heard more than the identification needs.
    for (int tries = 0; tries < 200 && drive.commands().size() < 30; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
  });
  RunOptions options;
  options.limitSeconds = 60;
  const ProcessResult r = cli(server.telnetUrl(), {"monitor", "--csv", "--timeout", "30"}, options);
  killer.join();
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(has(r.err, "was lost")) << r.err;
  EXPECT_LT(r.seconds, 30);
}

TEST(CliSer2net, WithReconnectAServerKilledMidPollIsSearchedAgainAndFoundAfterItsRestart) {
  ASSERT_EQ(::access(kSer2net, X_OK), 0) << "ser2net is missing: run scripts/setup";
  LoggedDrive drive({"QM11@9600"});
  ASSERT_FALSE(drive.path.empty());
  Ser2net server(drive.path);
  std::thread restarter([&] {
    // The read-out of a QM11 takes some 55 commands; the poll has run a while at 80.
    for (int tries = 0; tries < 200 && drive.commands().size() < 80; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    server.stop();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the tool meets a closed port
    server.start();
  });
  RunOptions options;
  options.limitSeconds = 90;
  const ProcessResult r =
      cli(server.telnetUrl(),
          {"monitor", "--reconnect", "--ticks", "40", "--csv", "--timeout", "30"}, options);
  restarter.join();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.err, "was lost")) << r.err;
  EXPECT_TRUE(has(r.err, "searching again")) << r.err;
  EXPECT_TRUE(has(r.err, "the drive answers again")) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 41) << r.out;
}

TEST(CliSer2net, ReplyBytesOf0xFFCrossTheServerUnharmed) {
  // The drive sends three bytes 0xFF (telnet's IAC) behind every reply: ser2net doubles them,
  // the tool undoubles them, and they are the junk after a reply that the link discards.
  ASSERT_EQ(::access(kSer2net, X_OK), 0) << "ser2net is missing: run scripts/setup";
  LoggedDrive drive({"QM11@9600", "--fault", "garbage=0xff"});
  ASSERT_FALSE(drive.path.empty());
  Ser2net server(drive.path);
  const std::string log = temporaryPath("iac.log");
  const ProcessResult r = cli(server.telnetUrl(), {"--log", log, "params", "--timeout", "20"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 20) << r.out;
  const std::string written = readText(log);
  EXPECT_TRUE(has(written, "\\xff\\xff\\xff")) << written.substr(0, 3000);
  EXPECT_FALSE(has(written, "\\xff\\xff\\xff\\xff"))
      << "an 0xFF doubled on the wire came through twice";
  std::remove(log.c_str());
}

TEST(CliDriveSimListen, ReadsOutLoadsAndPollsThroughTheSimulatedDrivesOwnServer) {
  BackgroundProcess sim({KINEXA_DRIVE_SIM_PATH, "QM11@9600", "--listen", "0"});
  const std::string url = sim.firstLine();
  ASSERT_EQ(url.rfind("rfc2217://127.0.0.1:", 0), 0u) << url;
  expectReadOutAndPoll(url, true);
}

TEST(CliSer2net, ABadAddressIsRefusedAndAnAbsentServerIsNoDrive) {
  const ProcessResult bad = cli("rfc2217://127.0.0.1:70000", {"identify"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(has(bad.err, "the port must be a number from 1 to 65535")) << bad.err;
  // The port was closed again before its number was returned, so the connection is refused at
  // once: a well-formed address gives exit code 3, where the malformed one above gives 2.
  const std::string nobody = "rfc2217://127.0.0.1:" + std::to_string(freeLoopbackPort());
  const ProcessResult absent = cli(nobody, {"identify", "--timeout", "1"});
  EXPECT_EQ(absent.exitCode, 3);
  EXPECT_TRUE(has(absent.err, "was refused (no server listens there)")) << absent.err;
}

}  // namespace
}  // namespace kinexa::test
