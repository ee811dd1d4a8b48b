// kinexa-drive-sim --listen: the program serves its drive on a loopback TCP port, talked to by
// a tiny scripted telnet client as a serial device server's client talks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

const std::string kSim = KINEXA_DRIVE_SIM_PATH;
// The second client compares all it received with this text, so no telnet negotiation may come
// before it.
const char* const kBusy = "kinexa-drive-sim: busy with another client\r\n";

// Ints let telnet bytes above 127 be listed as they are, and pushing them singly keeps zero bytes,
// where a string literal would end.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// WILL COM-PORT-OPTION, then `baud` 8N1.
std::string openingAt(std::uint32_t baud) {
  // 255 introduces each telnet command: 251 is WILL, 250 and 240 enclose a subnegotiation, 44 is
  // the COM-PORT option. The final 1 is its set-baud command, whose four value bytes follow.
  std::string out = bytes({255, 251, 44, 255, 250, 44, 1});
  // Most significant byte first: 57600 goes out as 0, 0, 225, 0. Telnet wants a value byte of 255
  // doubled; neither 57600 nor 9600 has one.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(baud >> shift));
  // 240 closes the rate; data size 8, parity 1 (none) and stop size 1 follow in seven bytes each.
  // The opening is thus 3 + 10 + 21 = 34 bytes at any rate, which readReply counts on.
  return out + bytes({255, 240, 255, 250, 44,  2,   8,  255, 240, 255, 250, 44,
                      3,   1,   255, 240, 255, 250, 44, 4,   1,   255, 240});
}

// The port in "rfc2217://127.0.0.1:PORT"; 0 when the line is not of that shape.
int portOf(const std::string& url) {
  std::smatch match;
  // The whole text has to match, so a trailing line break or an empty first line gives 0 too.
  if (!std::regex_match(url, match, std::regex("rfc2217://127\\.0\\.0\\.1:([0-9]+)"))) return 0;
  return std::stoi(match[1]);
}

// One connection, opened by the constructor and closed by the destructor. After a failed connect
// fd is -1 and error holds the reason, so fd is to be checked before sending.
struct Client {
  explicit Client(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      // Saved before close, which may change errno.
      error = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  // A failed assertion leaves only this method, not the calling test. MSG_NOSIGNAL turns a write
  // to a closed connection into such a failure instead of a SIGPIPE that would end the test
  // program.
  void send(const std::string& data) const {
    ASSERT_EQ(::send(fd, data.data(), data.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(data.size()));
  }
  // Reads until `count` bytes came, the peer closed or `timeoutMs` passed.
  std::string read(std::size_t count, int timeoutMs) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // closed stays set, so a later read returns at once with nothing. One recv takes up to 256
    // bytes, so the result may be longer than count.
    while (out.size() < count && !closed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p = {fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) closed = true;
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Reads past the server's answers to the opening (and `moreAnswers` bytes of others), up to
  // the drive's `count` reply bytes.
  std::string readReply(std::size_t count, int timeoutMs, std::size_t moreAnswers = 0) {
    // The answers are taken to be as long as the opening: for a ten-byte reply 34 + 0 + 10 = 44
    // bytes are awaited and the last ten returned. If fewer answers come, the read lasts until its
    // timeout and the tail is still the reply.
    std::string all = read(openingAt(0).size() + moreAnswers + count, timeoutMs);
    return all.size() >= count ? all.substr(all.size() - count) : all;
  }
  int fd = -1;
  int error = 0;
  bool closed = false;
};

TEST(DriveSimListen, ServesItsDriveOnTheLoopbackPortItNamesAndRefusesASecondClient) {
  const std::string log = temporaryPath("listen-served.log");
  std::remove(log.c_str());
  // Port 0 lets the system pick a free port, which the first output line then names.
  BackgroundProcess sim({kSim, "QM18@57600", "--listen", "0", "--log", log});
  const std::string url = sim.firstLine();
  const int port = portOf(url);
  ASSERT_GT(port, 0) << url;

  Client first(port);
  ASSERT_GE(first.fd, 0);
  first.send(openingAt(57600) + "a0");
  EXPECT_EQ(first.readReply(10, 2000), "QM18 48V  ");

  Client second(port);
  ASSERT_GE(second.fd, 0);
  // 200 is more than the notice holds, so the read runs on to the close that the next check needs.
  EXPECT_EQ(second.read(200, 2000), kBusy);
  EXPECT_TRUE(second.closed);

  // A rate the drive does not use: heard as noise, no answer.
  first.send(openingAt(9600) + "a1");
  // Drains the answers to the 9600 opening; left unread, they would be counted as part of the next
  // reply.
  first.read(100, 500);
  // DTR off, RTS off, a purge of the line's input: answered and logged.
  first.send(openingAt(57600) + bytes({255, 250, 44,  5,   9,   255, 240, 255, 250, 44, 5,
                                       12,  255, 240, 255, 250, 44,  12,  1,   255, 240}) +
             "a1");
  // DTR, RTS and purge are each answered in seven bytes, so 34 + 21 + 10 = 65 bytes are awaited.
  EXPECT_EQ(first.readReply(10, 2000, 3 * 7), "V4.01     ");
  EXPECT_EQ(sim.stop(), 0);

  const std::string written = readText(log);
  EXPECT_NE(written.find(" serve " + url + " 57600 8N1\n"), std::string::npos) << written;
  EXPECT_NE(written.find(" refused 127.0.0.1:"), std::string::npos) << written;
  EXPECT_NE(written.find(" line 9600 8N1\n"), std::string::npos) << written;
  for (const char* event : {" dtr off\n", " rts off\n", " purge 1\n"})
    EXPECT_NE(written.find(event), std::string::npos) << event << written;
  // a1 was sent twice, but the one at 9600 must not show as a command: first and last match have
  // to be the same.
  EXPECT_EQ(written.find(" rx a1\n"), written.rfind(" rx a1\n")) << written;  // heard once
  std::remove(log.c_str());
}

TEST(DriveSimListen, SaysOnStderrWhomItRefused) {
  // The scripted client finds the port in the drive's log, since the program's output is
  // read once it has ended.
  const std::string log = temporaryPath("listen-refused.log");
  std::remove(log.c_str());
  // runProcess blocks until the simulator ends, so the clients need a thread of their own.
  std::thread clients([&] {
    int port = 0;
    // Up to 100 tries 50 ms apart, about 5 s. Without a port no client connects, and the run lasts
    // until its 20 s limit.
    for (int i = 0; i < 100 && port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::smatch match;
      const std::string text = readText(log);
      if (std::regex_search(text, match, std::regex("serve rfc2217://127\\.0\\.0\\.1:([0-9]+)")))
        port = std::stoi(match[1]);
    }
    if (port == 0) return;
    Client first(port);
    first.send("a0");
    // Waiting for the answer makes sure the first client is being served before the second
    // connects; it stays connected while the second is refused.
    first.read(10, 2000);
    Client second(port);
    second.read(200, 2000);
  });
  RunOptions options;
  options.limitSeconds = 20;
  // The first complete line on stderr ends the run, so the match below sees the refusal alone.
  options.stopWhenErrHas = "\n";
  const ProcessResult result = runProcess({kSim, "QM11", "--listen", "0", "--log", log}, options);
  clients.join();
  EXPECT_GT(portOf(result.out.substr(0, result.out.find('\n'))), 0) << result.out;
  EXPECT_TRUE(std::regex_match(
      result.err, std::regex("kinexa-drive-sim: refused a client from 127\\.0\\.0\\.1:[0-9]+: "
                             "busy with 127\\.0\\.0\\.1:[0-9]+\n")))
      << result.err;
  std::remove(log.c_str());
}

TEST(DriveSimListen, DisconnectAfterClosesTheConnectionAndNobodyListensAfterwards) {
  BackgroundProcess sim({kSim, "QM11", "--listen", "127.0.0.1:0", "--fault", "disconnect-after=1"});
  const int port = portOf(sim.firstLine());
  ASSERT_GT(port, 0);
  Client client(port);
  ASSERT_GE(client.fd, 0);
  client.send("a0");
  EXPECT_EQ(client.read(10, 2000), "QM11 24V  ");
  client.send("a1");
  // Asks for more than a reply holds, so that it returns on the close rather than on a byte count.
  client.read(100, 2000);
  EXPECT_TRUE(client.closed);
  Client late(port);
  EXPECT_LT(late.fd, 0);
  EXPECT_EQ(late.error, ECONNREFUSED);
}

TEST(DriveSimListen, ABadAddressOrPortIsRefusedWithItsReason) {
  const ProcessResult badPort = runProcess({kSim, "QM11", "--listen", "99999"}, 10);
  EXPECT_EQ(badPort.exitCode, 2);
  EXPECT_NE(badPort.err.find("--listen takes [ADDR:]PORT"), std::string::npos) << badPort.err;
  // An address reserved for documentation, which the machine does not own: the arguments parse,
  // but the bind fails, hence exit 1 instead of 2.
  const ProcessResult foreign = runProcess({kSim, "QM11", "--listen", "192.0.2.1:0"}, 10);
  EXPECT_EQ(foreign.exitCode, 1);
  EXPECT_EQ(foreign.out, "");
  EXPECT_NE(foreign.err.find("cannot listen on 192.0.2.1"), std::string::npos) << foreign.err;
}

}  // namespace
}  // namespace kinexa::test
