// The telnet codec of network ports, byte for byte, and the checks on a port's URL.
#include "platform/rfc2217.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/network_port.h"
#include "platform/system_serial.h"

namespace kinexa::rfc2217 {
namespace {

constexpr std::uint8_t I = kIac;

TEST(Rfc2217Codec, SetsTheLineWithFourCommandsInNetworkOrder) {
  const struct {
    LineSettings settings;
    Bytes wire;
  } cases[] = {
      {{57600, Parity::None, 8, 1},
       {I, kSb, 44, 1, 0, 0, 0xE1, 0x00, I,   kSe, I, kSb, 44, 2,  8, I, kSe,  //
        I, kSb, 44, 3, 1, I, kSe,  I,    kSb, 44,  4, 1,   I,  kSe}},
      {{9600, Parity::Even, 7, 2},
       {I, kSb, 44, 1, 0, 0, 0x25, 0x80, I,   kSe, I, kSb, 44, 2,  7, I, kSe,  //
        I, kSb, 44, 3, 3, I, kSe,  I,    kSb, 44,  4, 2,   I,  kSe}},
      // 0xFF in a rate's bytes is doubled inside the subnegotiation: 16777215 = 00 FF FF FF.
      {{16777215, Parity::Odd, 8, 1},
       {I, kSb, 44, 1, 0, I, I,   I, I,   I,  I, I, kSe, I,  kSb, 44, 2, 8, I, kSe,  //
        I, kSb, 44, 3, 2, I, kSe, I, kSb, 44, 4, 1, I,   kSe}},
  };
  for (const auto& c : cases) EXPECT_EQ(Client::setLine(c.settings), c.wire) << c.settings.baudRate;
  EXPECT_EQ(Client::setControl(kDtrOff), (Bytes{I, kSb, 44, 5, 9, I, kSe}));
  EXPECT_EQ(Client::setControl(kRtsOn), (Bytes{I, kSb, 44, 5, 11, I, kSe}));
  EXPECT_EQ(Client::purge(kPurgeReceive), (Bytes{I, kSb, 44, 12, 1, I, kSe}));
  EXPECT_EQ(Client::purge(kPurgeTransmit), (Bytes{I, kSb, 44, 12, 2, I, kSe}));
  // The greeting offers the COM-PORT-OPTION.
  const Bytes greeting = Client::greeting();
  const Bytes willComPort = {I, kWill, 44};
  EXPECT_NE(std::search(greeting.begin(), greeting.end(), willComPort.begin(), willComPort.end()),
            greeting.end());
}

TEST(Rfc2217Codec, DoublesIacOnTheWayOutAndUndoesItOnTheWayIn) {
  const Bytes reply = {0x02, 0xFF, 0x00, 0xFF, 0xFF, 0x03};
  const Bytes escaped = {0x02, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x03};
  EXPECT_EQ(escapeData(reply.data(), static_cast<int>(reply.size())), escaped);
  // Every split of the escaped bytes into two reads gives the reply back whole.
  for (std::size_t cut = 0; cut <= escaped.size(); ++cut) {
    Client client;
    Bytes data, answer;
    client.receive(escaped.data(), static_cast<int>(cut), data, answer);
    client.receive(escaped.data() + cut, static_cast<int>(escaped.size() - cut), data, answer);
    EXPECT_EQ(data, reply) << "cut at " << cut;
    EXPECT_TRUE(answer.empty());
  }
}

TEST(Rfc2217Codec, KeepsWhatTheServerConfirmsAcrossSplitReads) {
  // The server accepts the option, confirms 57600 7E2 with notices and a data byte between.
  const Bytes server = {I, kDo, 44,  I,   kWill, 0,  I,   kSb,  44,  101, 0,   0, 0xE1, 0x00,
                        I, kSe, 'x', I,   kSb,   44, 107, 0x30, I,   kSe,  //
                        I, kSb, 44,  106, 0x60,  I,  kSe, I,    kSb, 44,  102, 7, I,    kSe,
                        I, kSb, 44,  103, 3,     I,  kSe, I,    kSb, 44,  104, 2, I,    kSe};
  for (int step : {1, 2, 3, 7, static_cast<int>(server.size())}) {
    Client client;
    Bytes data, reply;
    for (std::size_t at = 0; at < server.size(); at += static_cast<std::size_t>(step)) {
      const int size = std::min<int>(step, static_cast<int>(server.size() - at));
      client.receive(server.data() + at, size, data, reply);
    }
    EXPECT_TRUE(client.comPortAccepted()) << step;
    EXPECT_FALSE(client.comPortRefused()) << step;
    EXPECT_EQ(client.confirmed().baudRate, 57600) << step;
    EXPECT_EQ(client.confirmed().dataBits, 7) << step;
    EXPECT_EQ(client.confirmed().parity, Parity::Even) << step;
    EXPECT_EQ(client.confirmed().stopBits, 2) << step;
    EXPECT_EQ(data, Bytes{'x'}) << "notices are no data, step " << step;
    EXPECT_TRUE(reply.empty()) << "options the client asked for need no answer, step " << step;
  }
}

TEST(Rfc2217Codec, RefusesUnknownOptionsOnceAndPassesOtherCommandsHarmlessly) {
  const struct {
    Bytes server;
    Bytes data;
    Bytes reply;
  } cases[] = {
      // DO/WILL of an option the client does not know: refused.
      {{I, kDo, 24, 'a'}, {'a'}, {I, kWont, 24}},
      {{I, kWill, 1, 'a'}, {'a'}, {I, kDont, 1}},
      // A refusal is never answered, so no loop can start.
      {{I, kDont, 24, I, kWont, 1, 'a'}, {'a'}, {}},
      // NOP, go-ahead and an unknown subnegotiation carry nothing.
      {{'a', I, 241, 'b', I, 249, I, kSb, 24, 1, 2, I, I, I, kSe, 'c'}, {'a', 'b', 'c'}, {}},
      // Mark parity (4) is no parity the tool knows: it is not taken for "none".
      {{I, kSb, 44, 103, 4, I, kSe, 'e'}, {'e'}, {}},
      // A COM-PORT answer with a wrong length or an unknown code changes nothing.
      {{I, kSb, 44, 101, 1, I, kSe, I, kSb, 44, 199, 5, I, kSe, 'd'}, {'d'}, {}},
      {{I, kSb, 44, 103, 3, 1, I, kSe, I, kSb, 44, 102, I, kSe, 'd'}, {'d'}, {}},
  };
  for (const auto& c : cases) {
    Client client;
    Bytes data, reply;
    client.receive(c.server.data(), static_cast<int>(c.server.size()), data, reply);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(reply, c.reply);
    EXPECT_FALSE(client.confirmed().baudRate.has_value());
    EXPECT_FALSE(client.confirmed().parity.has_value());
    EXPECT_EQ(client.confirmed().otherParity, c.data == Bytes{'e'});
  }
  // A server without the option says DONT: the device then tells the operator to use tcp://.
  Client client;
  Bytes data, reply;
  const Bytes dont = {I, kDont, 44};
  client.receive(dont.data(), 3, data, reply);
  EXPECT_TRUE(client.comPortRefused());
  EXPECT_TRUE(reply.empty());
}

// A subnegotiation ends with IAC SE; any other command breaks it off. What it held is
// dropped, and the command counts as it does outside one: its option byte is no serial data,
// and a WILL or DO of an option the client does not know is refused.
TEST(Rfc2217Codec, ACommandBreaksASubnegotiationOffAndIsAnsweredAsOutsideOne) {
  const Bytes overlong = [] {
    Bytes bytes = {I, kSb, 44, 104};
    bytes.insert(bytes.end(), 200, 'x');
    bytes.insert(bytes.end(), {I, 241, 'y'});
    return bytes;
  }();
  const struct {
    const char* what;
    Bytes server;
    Bytes data;
    Bytes reply;
    std::optional<int> baudRate;
    std::optional<int> dataBits;
  } cases[] = {
      {"IAC WILL inside SB",
       {'a', I, kSb, 44, 101, 0, 0, 0x25, 0x80, I, kWill, 1, 'b'},
       {'a', 'b'},
       {I, kDont, 1},
       {},
       {}},
      {"IAC DO inside SB", {I, kSb, 44, 102, 8, I, kDo, 24, 'b'}, {'b'}, {I, kWont, 24}, {}, {}},
      {"IAC WONT inside SB, then a whole answer",
       {I, kSb, 44, 102, I, kWont, 1, 'b', I, kSb, 44, 102, 7, I, kSe, 'c'},
       {'b', 'c'},
       {},
       {},
       7},
      {"IAC IAC inside SB is a byte of it: rate 00 01 FF FF",
       {I, kSb, 44, 101, 0, 1, I, I, I, I, I, kSe, 'b'},
       {'b'},
       {},
       131071,
       {}},
      {"IAC SB inside SB begins a new one",
       {I, kSb, 44, 101, 0, I, kSb, 44, 102, 7, I, kSe, 'b'},
       {'b'},
       {},
       {},
       7},
      // What follows an unended SB belongs to it, never to the serial data (nor is it kept
      // past the limit); the server's next command ends it.
      {"SB never ended, followed by data",
       {I, kSb, 44, 101, 0, 0, 0x25, 0x80, 'a', 'b'},
       {},
       {},
       {},
       {}},
      {"SB never ended, held no further than its limit, broken off by a NOP",
       overlong,
       {'y'},
       {},
       {},
       {}},
      {"an overlong answer ended with IAC SE is dropped whole",
       [&] {
         Bytes bytes = overlong;
         bytes.resize(bytes.size() - 3);
         bytes.insert(bytes.end(), {I, kSe, 'y'});
         return bytes;
       }(),
       {'y'},
       {},
       {},
       {}},
  };
  for (const auto& c : cases) {
    // Whole and byte by byte: the same.
    for (const int step : {static_cast<int>(c.server.size()), 1}) {
      Client client;
      Bytes data, reply;
      for (std::size_t at = 0; at < c.server.size(); at += static_cast<std::size_t>(step)) {
        const int size = std::min<int>(step, static_cast<int>(c.server.size() - at));
        client.receive(c.server.data() + at, size, data, reply);
        EXPECT_LE(client.heldBytes(), kMaxSubnegotiation) << c.what;
      }
      EXPECT_EQ(data, c.data) << c.what << ", step " << step;
      EXPECT_EQ(reply, c.reply) << c.what << ", step " << step;
      EXPECT_EQ(client.confirmed().baudRate, c.baudRate) << c.what << ", step " << step;
      EXPECT_EQ(client.confirmed().dataBits, c.dataBits) << c.what << ", step " << step;
      EXPECT_FALSE(client.confirmed().stopBits.has_value()) << c.what << ", step " << step;
    }
  }
  // The COM-PORT-OPTION accepted inside a broken-off subnegotiation counts.
  Client client;
  Bytes data, reply;
  const Bytes server = {I, kSb, 44, 101, I, kDo, 44, 'b'};
  client.receive(server.data(), static_cast<int>(server.size()), data, reply);
  EXPECT_TRUE(client.comPortAccepted());
  EXPECT_EQ(data, Bytes{'b'});
  EXPECT_TRUE(reply.empty());
}

// The addresses as the system's serial device checks them, the same on every system.
TEST(NetworkPortUrl, AcceptsHostsAndPortsAndRefusesTheRestWithItsReason) {
  const struct {
    const char* path;
    const char* host;  // nullptr: refused
    int port;
    const char* reason;
  } cases[] = {
      {"rfc2217://127.0.0.1:4001", "127.0.0.1", 4001, ""},
      {"tcp://ser-box-7.plant.example:2001", "ser-box-7.plant.example", 2001, ""},
      {"RFC2217://[::1]:65535", "::1", 65535, ""},
      {"rfc2217://host", nullptr, 0, "lacks its port"},
      {"rfc2217://:4001", nullptr, 0, "lacks its host"},
      {"rfc2217://host:0", nullptr, 0, "from 1 to 65535"},
      {"rfc2217://host:65536", nullptr, 0, "from 1 to 65535"},
      {"rfc2217://host:40x1", nullptr, 0, "from 1 to 65535"},
      {"rfc2217://host:", nullptr, 0, "from 1 to 65535"},
      {"tcp://bad_host:1", nullptr, 0, "letters, digits"},
      {"tcp://-host:1", nullptr, 0, "letters, digits"},
      {"tcp://a..b:1", nullptr, 0, "letters, digits"},
      {"tcp://host;rm:1", nullptr, 0, "letters, digits"},
      {"tcp://host:1/path", nullptr, 0, "no path"},
      {"tcp://[::1:1", nullptr, 0, "lacks its ']'"},
      {"tcp://[zz]:1", nullptr, 0, "not an IPv6"},
      {"rfc2217://admin:secret@host:4001", nullptr, 0, "user names and passwords"},
  };
  for (const auto& c : cases) {
    NetworkPort port;
    const Status parsed = parseNetworkPort(c.path, port);
    // The system's check of a port's path gives the same verdict.
    const Status described = describeSerialPath(c.path);
    if (c.host) {
      EXPECT_TRUE(parsed.ok()) << c.path << ": " << parsed.text;
      EXPECT_EQ(port.host, c.host) << c.path;
      EXPECT_EQ(port.port, c.port) << c.path;
      EXPECT_TRUE(described.ok()) << c.path;
    } else {
      EXPECT_FALSE(parsed.ok()) << c.path;
      EXPECT_NE(parsed.text.find(c.reason), std::string::npos) << c.path << ": " << parsed.text;
      EXPECT_EQ(described.text, parsed.text) << c.path;
    }
    // No credential is ever repeated.
    EXPECT_EQ(parsed.text.find("secret"), std::string::npos);
  }
  EXPECT_EQ(shownPortPath("rfc2217://admin:secret@host:4001"), "rfc2217://***@host:4001");
  EXPECT_EQ(shownPortPath("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_FALSE(isNetworkPortPath("/dev/ttyS0"));
  EXPECT_FALSE(isNetworkPortPath("rfc2217:/host:1"));
}
}  // namespace
}  // namespace kinexa::rfc2217
