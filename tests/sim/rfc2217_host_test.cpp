// The drive behind a real loopback socket, talked to by a tiny scripted telnet client.
#include "sim/rfc2217_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace kinexa::sim {
namespace {

// Values come as ints because 255 and the like would not fit a char in braces; push_back also
// keeps zero bytes, at which a string literal would end.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Wraps a value in a telnet subnegotiation for option 44, the serial port option: 255 250 opens it
// and 255 240 ends it, so a one-byte value makes 7 bytes. The value goes in as it is and must hold
// no 255, which telnet wants doubled.
std::string sub(int command, const std::string& value) {
  return bytes({255, 250, 44, command}) + value + bytes({255, 240});
}

// The rate travels as four bytes, highest first: 19200 is 0x4B00, sent as 0, 0, 75, 0, which makes
// a message of 10 bytes.
std::string setBaud(std::uint32_t rate) {
  return sub(1, bytes({static_cast<int>(rate >> 24), static_cast<int>((rate >> 16) & 0xFF),
                       static_cast<int>((rate >> 8) & 0xFF), static_cast<int>(rate & 0xFF)}));
}

// What the client sends to open a session at `baud` 8N1, and what the server answers to it.
std::string openingAt(std::uint32_t baud) {
  return bytes({255, 251, 44}) + setBaud(baud) + sub(2, bytes({8})) + sub(3, bytes({1})) +
         sub(4, bytes({1}));
}
// The server agrees to the option with 253 and answers each setting under the client's command
// number plus 100, repeating the value: 3 + 10 + 7 + 7 + 7 = 34 bytes, in the order they were
// asked for.
std::string openingAnswersAt(std::uint32_t baud) {
  return bytes({255, 253, 44}) +
         sub(101, bytes({static_cast<int>(baud >> 24), static_cast<int>((baud >> 16) & 0xFF),
                         static_cast<int>((baud >> 8) & 0xFF), static_cast<int>(baud & 0xFF)})) +
         sub(102, bytes({8})) + sub(103, bytes({1})) + sub(104, bytes({1}));
}

// A connected TCP client; fd is kNoSocket when the connection failed (`connected` says why).
struct Client {
  explicit Client(int port) { connected = connectTcp("127.0.0.1", port, 3000, fd); }
  ~Client() { closeSocket(fd); }
  void send(const std::string& data) const {
    int put = 0;
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(sendSome(fd, reinterpret_cast<const std::uint8_t*>(data.data()),
                         static_cast<int>(data.size()), put)
                    .ok());
    ASSERT_EQ(put, static_cast<int>(data.size()));
  }
  // Reads until `count` bytes came, the peer closed (`closed`) or `timeoutMs` passed.
  std::string read(std::size_t count, int timeoutMs) {
    std::string out;
    // One deadline covers the whole read, so bytes trickling in cannot stretch it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && !closed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      bool ready = false;
      // A wait that ends with nothing goes back to the deadline check, which ends the loop.
      if (waitReadable(&fd, &ready, 1, static_cast<int>(left.count())) <= 0) continue;
      std::uint8_t buffer[256];
      int n = 0;
      // Up to 256 bytes are taken at once, so the result can be longer than `count`; a comparison
      // with the exact text then shows surplus bytes too.
      if (!receiveSome(fd, buffer, sizeof buffer, n).ok()) closed = true;
      if (n > 0) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return out;
  }
  SocketHandle fd = kNoSocket;
  Status connected;
  // Set only inside read(), and never cleared: later reads return an empty string at once.
  bool closed = false;
};

struct HostFixture : ::testing::Test {
  void serve(int model, int baud) {
    drive = std::make_unique<SimulatedDrive>(model, baud);
    host = std::make_unique<Rfc2217Host>(*drive);
    // Port 0 lets the system pick a free one, which port() then tells.
    const Status listening = host->listen(kDefaultListenAddress, 0);
    ASSERT_TRUE(listening.ok()) << listening.text;
    ASSERT_GT(host->port(), 0);
    host->setNoticeHandler([this](const std::string& text) {
      std::lock_guard lock(noticesMutex);
      notices.push_back(text);
    });
    ASSERT_TRUE(host->start());
  }
  // Returns a copy under the lock and leaves the list as it is, so a second call gives the same
  // notices again.
  std::vector<std::string> takeNotices() {
    std::lock_guard lock(noticesMutex);
    return notices;
  }
  void TearDown() override {
    // The notice handler uses the mutex and the list, which are declared after the host and so
    // destroyed before it; the host has to stop while they still exist. It is null if the test
    // never called serve().
    if (host) host->stop();
  }
  std::unique_ptr<SimulatedDrive> drive;
  std::unique_ptr<Rfc2217Host> host;
  std::mutex noticesMutex;
  std::vector<std::string> notices;
};

TEST_F(HostFixture, AnswersAtTheLineTheClientSetAndIsSilentAtAnother) {
  serve(1, 19200);
  EXPECT_EQ(host->url(), "rfc2217://127.0.0.1:" + std::to_string(host->port()));
  Client client(host->port());
  ASSERT_NE(client.fd, kNoSocket);
  // Before any setting the line is 9600 8N1: the 19200 drive hears noise.
  client.send("a0");
  EXPECT_EQ(client.read(1, 300), "");

  client.send(openingAt(19200));
  const std::string answers = openingAnswersAt(19200);
  EXPECT_EQ(client.read(answers.size(), 1000), answers);
  client.send("a0");
  EXPECT_EQ(client.read(10, 1000), "QM11 24V  ");

  // Even parity at the right rate, then the wrong rate: no answer either time.
  client.send(sub(3, bytes({3})) + "a0");
  // Asks for 7 bytes of answer plus the 10 of a reply that must not come, so the read lasts its
  // full 400 ms instead of ending at the answer.
  EXPECT_EQ(client.read(7 + 10, 400), sub(103, bytes({3})));
  client.send(sub(3, bytes({1})) + setBaud(9600) + "a0");
  EXPECT_EQ(client.read(7 + 10 + 10, 400),
            sub(103, bytes({1})) + sub(101, bytes({0, 0, 0x25, 0x80})));

  host->stop();
  auto log = host->commandLog();
  // Of the four "a0" sent, only the one at 19200 with no parity reached the drive as a command.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "a0");
  EXPECT_EQ(log[0].baudRate, 19200);
}

TEST_F(HostFixture, ASecondClientIsRefusedWithAMessageAndTheNextIsServedOnceTheFirstHasGone) {
  serve(1, 9600);
  auto first = std::make_unique<Client>(host->port());
  ASSERT_GE(first->fd, 0);
  first->send(openingAt(9600));
  // Waiting for the answers makes sure the host has taken this client before the second one
  // connects.
  first->read(openingAnswersAt(9600).size(), 1000);  // the first is being served

  Client second(host->port());
  ASSERT_NE(second.fd, kNoSocket);
  EXPECT_EQ(second.read(1000, 1000), kBusyMessage);
  EXPECT_TRUE(second.closed);
  auto notices = takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("refused a client from 127.0.0.1:"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("busy with 127.0.0.1:"), std::string::npos) << notices[0];

  // The first is still served.
  first->send("a0");
  EXPECT_EQ(first->read(10, 1000), "QM11 24V  ");
  first.reset();

  // The next starts afresh at 9600 8N1: it needs no settings to be heard.
  std::string answer;
  for (int attempt = 0; attempt < 20 && answer.empty(); ++attempt) {
    Client next(host->port());
    ASSERT_NE(next.fd, kNoSocket);
    next.send("a0");
    answer = next.read(10, 500);  // busy while the server has not yet seen the first go
  }
  EXPECT_EQ(answer, "QM11 24V  ");
}

TEST_F(HostFixture, ReplyBytesOfValue255AreDoubledOnTheWire) {
  serve(1, 9600);
  // The drive's reply is 10 bytes, two of them 255; telnet reads a single 255 as the start of a
  // command, so 12 bytes arrive.
  drive->setReplyOverride("a0", bytes({'Q', 255, 'M', 255}) + "1124V ");
  Client client(host->port());
  ASSERT_NE(client.fd, kNoSocket);
  client.send("a0");
  EXPECT_EQ(client.read(12, 1000), bytes({'Q', 255, 255, 'M', 255, 255}) + "1124V ");
}

TEST_F(HostFixture, APurgeOfTheLinesInputDropsTheDrivesPendingReply) {
  serve(1, 9600);
  // The delay keeps the reply pending until the purge arrives.
  host->withDrive([](SimulatedDrive& d) { d.setFault(Fault::SlowReplies, 300); });
  Client client(host->port());
  ASSERT_NE(client.fd, kNoSocket);
  client.send("a0");
  client.send(sub(12, bytes({1})));
  // Asking for 100 bytes keeps the read going after the 7-byte answer, so a late reply would show
  // up here.
  EXPECT_EQ(client.read(100, 700), sub(112, bytes({1})));
  // The reply was dropped, not delayed: the next one comes alone.
  client.send("a0");
  EXPECT_EQ(client.read(100, 1000), "QM11 24V  ");
}

TEST_F(HostFixture, DisconnectAfterClosesTheConnectionAndThePort) {
  serve(1, 9600);
  host->withDrive([](SimulatedDrive& d) { d.setFault(Fault::Disconnect, 1); });
  Client client(host->port());
  ASSERT_NE(client.fd, kNoSocket);
  client.send("a0");
  EXPECT_EQ(client.read(10, 1000), "QM11 24V  ");
  client.send("a1");
  // The text does not matter; the read is what lets the client notice the close and set `closed`.
  client.read(100, 1000);
  EXPECT_TRUE(client.closed);
  EXPECT_TRUE(host->disconnected());
  Client late(host->port());
  EXPECT_EQ(late.fd, kNoSocket);
  EXPECT_EQ(late.connected.code, StatusCode::Refused);
}

TEST(Rfc2217Host, AnAddressThatCannotBeListenedOnIsRefusedWithItsReason) {
  SimulatedDrive drive(1);
  Rfc2217Host host(drive);
  const Status foreign = host.listen("192.0.2.1", 0);  // not this machine's
  EXPECT_FALSE(foreign.ok());
  EXPECT_NE(foreign.text.find("cannot listen on 192.0.2.1"), std::string::npos) << foreign.text;
  Rfc2217Host unresolved(drive);
  // Names ending in .invalid are reserved never to resolve, so the lookup itself has to fail.
  const Status unknown = unresolved.listen("no-such-host.invalid", 0);
  EXPECT_EQ(unknown.code, StatusCode::HostNotFound);
  EXPECT_NE(unknown.text.find("cannot resolve no-such-host.invalid"), std::string::npos)
      << unknown.text;
}

}  // namespace
}  // namespace kinexa::sim
