// scan and backup over network ports, against kinexa-drive-sim's own server (RFC 2217; a raw
// TCP client reaches its line at the drive's rate as it stands).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/process.h"
#include "platform/network_port.h"

namespace kinexa::test {
namespace {

// A QM11 at 9600 behind its own server on loopback.
struct ListeningDrive {
  // Passing "0" leaves the choice of port to the simulator, so several of these can run at once
  // and the address is known only from the first line it prints.
  ListeningDrive() : sim({KINEXA_DRIVE_SIM_PATH, "QM11@9600", "--listen", "0"}) {
    url = sim.firstLine();
    port = url.substr(url.rfind(':') + 1);
  }
  BackgroundProcess sim;
  std::string url;   // rfc2217://127.0.0.1:PORT
  std::string port;  // PORT
};

// A telnet server with the COM-PORT-OPTION whose line stays at 9600 baud: it takes the
// option and confirms every rate set as 9600, every other setting as asked. Nothing answers
// on its line. Each client in turn, until it is destroyed.
class FixedRateServer {
 public:
  // A failure on the way returns early with port still 0 and no thread running, which is what the
  // test asserts on. sin_port stays 0, so the kernel picks a free port and getsockname reads it
  // back.
  FixedRateServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port = ntohs(address.sin_port);
    // Started last: the thread uses listener_ from its first step, and port is already final when
    // the test reads it.
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: the flag ends both loops within about one 50 ms wait, the join waits for
  // that, and only then is the listener closed, so the thread never polls a closed descriptor.
  // After an early return in the constructor there is no thread, and joining it would throw.
  ~FixedRateServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(port); }
  int port = 0;

 private:
  static constexpr std::uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDo = 253;
  static constexpr std::uint8_t kComPort = 44, kSetBaudRate = 1;

  // False on a time-out and on a poll error alike. A hang-up counts as readable, so the recv that
  // follows sees the end of the connection.
  static bool readable(int fd, int ms) {
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, ms) > 0;
  }
  // Serves one client to its end before accepting the next; a second connection waits in the
  // listen backlog meanwhile.
  void serve() {
    while (!stop_) {
      if (!readable(listener_, 50)) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      talk(client);
      ::close(client);
    }
  }
  // Bytes gather in `heard` across reads, because TCP may cut a command anywhere. Each round
  // handles the complete commands, sends their answers together and erases what was consumed; an
  // unfinished command stays at the front for the next round.
  void talk(int client) {
    std::vector<std::uint8_t> heard;
    while (!stop_) {
      if (!readable(client, 50)) continue;
      std::uint8_t buffer[512];
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      heard.insert(heard.end(), buffer, buffer + got);
      std::vector<std::uint8_t> answer;
      std::size_t at = 0;
      // Three bytes are the least that can be judged here: IAC, verb, option. With only 255 251
      // received, the loop stops and keeps both until the option byte arrives.
      while (at + 2 < heard.size()) {
        if (heard[at] != kIac) {
          ++at;
          continue;
        }
        if (heard[at + 1] != kSb) {
          if (heard[at + 1] == kWill && heard[at + 2] == kComPort)
            answer.insert(answer.end(), {kIac, kDo, kComPort});
          // IAC IAC is an escaped data byte and takes two bytes; the negotiation verbs carry an
          // option byte and take three. Offers other than WILL COM-PORT are passed over without an
          // answer.
          at += heard[at + 1] == kIac ? 2 : 3;
          continue;
        }
        std::size_t end = at + 2;
        while (end + 1 < heard.size() && !(heard[end] == kIac && heard[end + 1] == kSe)) ++end;
        if (end + 1 >= heard.size()) break;  // the rest comes later
        // The second condition makes sure that a code byte lies between the option and the closing
        // IAC; an empty 255 250 44 255 240 has end == at + 3 and is skipped.
        if (heard[at + 2] == kComPort && end > at + 3) {
          const std::uint8_t code = heard[at + 3];
          // Copied as it stood on the wire: a doubled 255 is not undoubled, so it is still
          // correctly escaped when echoed.
          std::vector<std::uint8_t> value(heard.begin() + static_cast<long>(at + 4),
                                          heard.begin() + static_cast<long>(end));
          // Four bytes, highest first: 0x25 * 256 + 0x80 = 9472 + 128 = 9600. A request for 115200
          // arrives as 0 1 0xC2 0 and is confirmed with these bytes instead.
          if (code == kSetBaudRate) value = {0, 0, 0x25, 0x80};  // 9600, whatever was asked
          // RFC 2217 numbers a server's reply 100 above the client's request, so code 1 is
          // answered as 101.
          answer.insert(answer.end(), {kIac, kSb, kComPort, static_cast<std::uint8_t>(code + 100)});
          answer.insert(answer.end(), value.begin(), value.end());
          answer.insert(answer.end(), {kIac, kSe});
        }
        at = end + 2;
      }
      heard.erase(heard.begin(), heard.begin() + static_cast<long>(at));
      // Without MSG_NOSIGNAL, a client that has already gone would raise SIGPIPE and end the whole
      // test process; this way only the conversation ends.
      if (!answer.empty() && ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
    }
  }

  int listener_ = -1;
  // Atomic because the test's thread sets it while the server's thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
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
  // With exceptions off, output that is not JSON yields a discarded value; is_object() is then
  // false and the assertion prints the output.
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
  const auto index = nlohmann::json::parse(readText(folder + "/index.json"), nullptr, false);
  ASSERT_TRUE(index.is_object());
  EXPECT_EQ(index["ports"][0]["status"], "saved") << index.dump();
  EXPECT_TRUE(index["ports"][0]["baud"].is_null()) << index.dump();
  // The simulated line does run at 9600, but a raw TCP client cannot learn that, so the report
  // must not claim it.
  EXPECT_FALSE(has(readText(folder + "/index.html"), "9600"));
  std::filesystem::remove_all(folder);
}

TEST(CliNetworkMachine, OneDeviceNamedByThreeSpellingsIsSearchedAndBackedUpOnce) {
  ListeningDrive drive;
  ListeningDrive other;  // the same host, another port: another device
  ASSERT_EQ(drive.url.rfind("rfc2217://127.0.0.1:", 0), 0u) << drive.url;
  ASSERT_EQ(other.url.rfind("rfc2217://127.0.0.1:", 0), 0u) << other.url;
  // COM2 differs from COM1 in the host's spelling, COM3 in the protocol, COM4 in the port number
  // alone.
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
  const auto index = nlohmann::json::parse(readText(folder + "/index.json"), nullptr, false);
  ASSERT_TRUE(index.is_object());
  // In port order: index 0 is COM1, whose backup stands for COM2 and COM3 as well.
  const std::vector<std::string> statuses = {"saved", "same device", "same device", "saved"};
  for (std::size_t i = 0; i < statuses.size(); ++i)
    EXPECT_EQ(index["ports"][i]["status"], statuses[i]) << index.dump();
  std::filesystem::remove_all(folder);
}

TEST(CliNetworkMachine, AServerThatConfirmsEveryRateAs9600EndsSayingItRefusedTheOthers) {
  FixedRateServer server;
  ASSERT_NE(server.port, 0);
  const std::string expected =
      "no drive answered at 9600 baud; the server refused the other rates (19200, 38400, 57600 "
      "and 115200 baud): the server's line runs at 9600 baud";
  const ProcessResult scan = cli({"--com", "1=" + server.url(), "scan", "--timeout", "20"});
  EXPECT_EQ(scan.exitCode, 3) << scan.err;
  // Compares the whole output, so any extra line fails too; the backup below is only searched for
  // the same sentence.
  EXPECT_EQ(scan.out, "COM1  " + server.url() + "  " + expected + "\n") << scan.out;

  const std::string folder = temporaryPath("fixed-rate-backup");
  const ProcessResult backup =
      cli({"--com", "1=" + server.url(), "backup", folder, "--timeout", "20"});
  EXPECT_EQ(backup.exitCode, 3) << backup.err;
  EXPECT_TRUE(has(backup.err, "COM1 (" + server.url() + "): " + expected)) << backup.err;
  std::filesystem::remove_all(folder);
}

// One common key is enough, since a host name may resolve to more addresses than a numeric one. An
// empty list shares nothing.
bool shareAKey(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(),
                     [&](const std::string& key) { return std::count(b.begin(), b.end(), key); });
}

TEST(NetworkDeviceAddresses, SpellingsOfOneDeviceShareAnAddressAndAResolverThatHangsIsLeft) {
  const auto numeric = networkDeviceAddresses("tcp://127.0.0.1:4001");
  EXPECT_TRUE(shareAKey(numeric, networkDeviceAddresses("rfc2217://localhost:4001")));
  EXPECT_FALSE(shareAKey(numeric, networkDeviceAddresses("tcp://127.0.0.1:4002")));
  EXPECT_TRUE(networkDeviceAddresses("/dev/ttyUSB0").empty());

  // A resolver that does not answer until the test ends: the lookup gives up at its bound.
  auto release = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  // Both are shared and captured by value: the abandoned lookup may still be waiting in the
  // resolver when the test returns, and references to locals would then dangle.
  auto released = std::make_shared<bool>(false);
  const TcpResolver silent = [release, released](const std::string&, int,
                                                 std::vector<SocketAddress>&) {
    std::unique_lock lock(release->first);
    release->second.wait(lock, [&] { return *released; });
    return failed("released", StatusCode::HostNotFound);
  };
  // The resolver is released only further down, so a lookup that waited for it would never return
  // here.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(networkDeviceAddresses("rfc2217://drives.example:4001", 300, silent).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  {
    // Set under the mutex, so the change cannot fall between the waiter's check and its sleep,
    // where the notification would be lost.
    const std::lock_guard lock(release->first);
    *released = true;
  }
  release->second.notify_all();
}

}  // namespace
}  // namespace kinexa::test
