// The server's telnet/COM-PORT-OPTION side, byte in, byte out.
#include "sim/rfc2217_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinexa::sim {
namespace {

// Takes ints so that the tables can mix telnet codes above 127 with character literals; each is
// narrowed to one char.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// A COM-PORT-OPTION sub-negotiation as it goes on the wire (no IAC inside `value`).
std::string sub(int command, const std::string& value) {
  return bytes({255, 250, 44, command}) + value + bytes({255, 240});
}

struct Fed {
  std::string data;     // bytes for the line
  std::string answers;  // bytes for the client
  std::vector<int> purges;
};

// Plays the part of the host: it feeds one byte at a time and sorts what comes out. Answers are
// collected once at the end, so their order relative to the data bytes is not recorded.
Fed feedAll(Rfc2217Server& server, const std::string& input) {
  Fed fed;
  for (char c : input) {
    // The cast keeps 255 as 255; where char is signed it would otherwise be negative.
    Rfc2217Event event = server.feed(static_cast<std::uint8_t>(c));
    // Negative means the byte produced no data. Zero must pass, since it is a valid data byte.
    if (event.dataByte >= 0) fed.data.push_back(static_cast<char>(event.dataByte));
    if (event.purge != 0) fed.purges.push_back(event.purge);
  }
  fed.answers = server.takeAnswers();
  return fed;
}

struct Case {
  const char* name;
  std::string input;
  std::string answers;
  std::string data;
};

TEST(Rfc2217Server, AnswersEachRequestWithTheValueInEffect) {
  // In the negotiation rows 251 to 254 are WILL, WONT, DO and DONT. WILL is accepted with DO and
  // refused with DONT, while DO is accepted with WILL and refused with WONT. In the line rows,
  // value 0 asks for the current setting, and a value the server does not take is answered with
  // the one it keeps: data size 9 gets 8 back.
  const std::vector<Case> cases = {
      // Negotiation: the three options a serial client needs are accepted, others refused.
      {"will com-port", bytes({255, 251, 44}), bytes({255, 253, 44}), ""},
      {"do com-port", bytes({255, 253, 44}), bytes({255, 251, 44}), ""},
      {"will binary", bytes({255, 251, 0}), bytes({255, 253, 0}), ""},
      {"do binary", bytes({255, 253, 0}), bytes({255, 251, 0}), ""},
      {"will sga", bytes({255, 251, 3}), bytes({255, 253, 3}), ""},
      {"do sga", bytes({255, 253, 3}), bytes({255, 251, 3}), ""},
      {"will echo refused", bytes({255, 251, 1}), bytes({255, 254, 1}), ""},
      {"do echo refused", bytes({255, 253, 1}), bytes({255, 252, 1}), ""},
      {"do terminal type refused", bytes({255, 253, 24}), bytes({255, 252, 24}), ""},
      {"asked twice, answered once", bytes({255, 251, 44, 255, 251, 44}), bytes({255, 253, 44}),
       ""},
      {"wont for an option never on: silence", bytes({255, 252, 44}), "", ""},
      {"wont after will is acknowledged", bytes({255, 251, 0, 255, 252, 0}),
       bytes({255, 253, 0, 255, 254, 0}), ""},
      {"dont after do is acknowledged", bytes({255, 253, 3, 255, 254, 3}),
       bytes({255, 251, 3, 255, 252, 3}), ""},
      // Line settings: answered with the server code and the value now in effect.
      {"baud 57600", sub(1, bytes({0, 0, 0xE1, 0})), sub(101, bytes({0, 0, 0xE1, 0})), ""},
      {"baud query", sub(1, bytes({0, 0, 0, 0})), sub(101, bytes({0, 0, 0x25, 0x80})), ""},
      {"baud absurd keeps 9600", sub(1, bytes({0x7F, 0, 0, 0})),
       sub(101, bytes({0, 0, 0x25, 0x80})), ""},
      {"data size 7", sub(2, bytes({7})), sub(102, bytes({7})), ""},
      {"data size query", sub(2, bytes({0})), sub(102, bytes({8})), ""},
      {"data size 9 keeps 8", sub(2, bytes({9})), sub(102, bytes({8})), ""},
      {"parity even", sub(3, bytes({3})), sub(103, bytes({3})), ""},
      {"parity odd", sub(3, bytes({2})), sub(103, bytes({2})), ""},
      {"parity mark keeps none", sub(3, bytes({4})), sub(103, bytes({1})), ""},
      {"stop bits 2", sub(4, bytes({2})), sub(104, bytes({2})), ""},
      {"stop bits 1.5 keeps 1", sub(4, bytes({3})), sub(104, bytes({1})), ""},
      {"dtr off", sub(5, bytes({9})), sub(105, bytes({9})), ""},
      {"dtr query", sub(5, bytes({7})), sub(105, bytes({8})), ""},
      {"rts off", sub(5, bytes({12})), sub(105, bytes({12})), ""},
      {"rts on", sub(5, bytes({11})), sub(105, bytes({11})), ""},
      {"hardware flow control: none in effect", sub(5, bytes({3})), sub(105, bytes({1})), ""},
      {"break on", sub(5, bytes({5})), sub(105, bytes({5})), ""},
      {"inbound flow control: none", sub(5, bytes({16})), sub(105, bytes({14})), ""},
      {"purge both", sub(12, bytes({3})), sub(112, bytes({3})), ""},
      {"signature asked", sub(0, ""), sub(100, "kinexa-drive-sim"), ""},
      {"client's own signature: noted", sub(0, "client"), "", ""},
      {"line state mask", sub(10, bytes({0x10})), sub(110, bytes({0x10})), ""},
      // Unknown or malformed sub-options: no answer, no data, no harm.
      {"unknown command", sub(42, bytes({1})), "", ""},
      {"baud of 3 bytes", sub(1, bytes({0, 0x25, 0x80})), "", ""},
      {"purge 7", sub(12, bytes({7})), "", ""},
      {"sub-negotiation of another option", bytes({255, 250, 24, 1, 255, 240}), "", ""},
      {"empty sub-negotiation", bytes({255, 250, 255, 240}), "", ""},
      // Data: IAC doubling undone, other commands dropped.
      {"plain data", "a0", "", "a0"},
      {"doubled IAC is one 0xFF", bytes({'x', 255, 255, 'y'}), "", bytes({'x', 255, 'y'})},
      {"NOP and AYT are dropped", bytes({'a', 255, 241, 255, 246, '0'}), "", "a0"},
      {"stray SE is dropped", bytes({255, 240, 'a'}), "", "a"},
      {"a sub-negotiation broken off by a command", bytes({255, 250, 44, 1, 255, 251, 0, 'a'}),
       bytes({255, 253, 0}), "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each row, so every row starts at 9600 8N1 with no options agreed. The query
    // rows depend on that.
    Rfc2217Server server;
    Fed fed = feedAll(server, c.input);
    EXPECT_EQ(fed.answers, c.answers);
    EXPECT_EQ(fed.data, c.data);
  }
}

TEST(Rfc2217Server, TheLineIsTheOneTheClientSetAndSplitInputChangesNothing) {
  // One stream with everything in it: the rate 0x0001C200, which is 115200, then 7 data bits, even
  // parity, 2 stop bits, DTR off (9), RTS off (12), two data bytes and a purge. The data sits
  // between sub-negotiations to show that neither leaks into the other.
  const std::string input = bytes({255, 251, 44}) + sub(1, bytes({0, 1, 0xC2, 0})) +
                            sub(2, bytes({7})) + sub(3, bytes({3})) + sub(4, bytes({2})) +
                            sub(5, bytes({9})) + sub(5, bytes({12})) + "F0" + sub(12, bytes({1}));
  Rfc2217Server whole;
  const Fed all = feedAll(whole, input);
  EXPECT_TRUE(whole.comPortOptionAgreed());
  EXPECT_EQ(whole.lineSettings().baudRate, 115200);
  EXPECT_EQ(whole.lineSettings().dataBits, 7);
  EXPECT_EQ(whole.lineSettings().parity, Parity::Even);
  EXPECT_EQ(whole.lineSettings().stopBits, 2);
  EXPECT_FALSE(whole.dtr());
  EXPECT_FALSE(whole.rts());
  EXPECT_EQ(all.data, "F0");
  // The purge is reported to the caller as an event with its value and does not show up in the
  // data.
  EXPECT_EQ(all.purges, std::vector<int>{1});

  // Byte by byte, answers collected after each: the same stream.
  Rfc2217Server split;
  Fed pieces;
  // Each call feeds one byte and empties the answers, so the server has to carry a half-read
  // command over from call to call. An answer lost or repeated at such a break would make the
  // joined strings differ from the single run.
  for (char c : input) {
    Fed one = feedAll(split, std::string(1, c));
    pieces.data += one.data;
    pieces.answers += one.answers;
    pieces.purges.insert(pieces.purges.end(), one.purges.begin(), one.purges.end());
  }
  EXPECT_EQ(pieces.answers, all.answers);
  EXPECT_EQ(pieces.data, all.data);
  EXPECT_EQ(pieces.purges, all.purges);
}

TEST(Rfc2217Server, AValueHoldingIacIsDoubledInTheAnswer) {
  // 0x0000FFFF baud: its IAC byte doubled on the way in and in the answer.
  Rfc2217Server server;
  // The last two value bytes are each sent as 255 255. Read without undoing this, the value would
  // have six bytes instead of four.
  Fed fed = feedAll(server, bytes({255, 250, 44, 1, 0, 0, 255, 255, 255, 255, 255, 240}));
  EXPECT_EQ(server.lineSettings().baudRate, 65535);
  EXPECT_EQ(fed.answers, bytes({255, 250, 44, 101, 0, 0, 255, 255, 255, 255, 255, 240}));
  // Data sent to the client needs the same doubling, including for a 255 at the very end.
  EXPECT_EQ(Rfc2217Server::encodeData(bytes({'a', 255, 'b', 255})),
            bytes({'a', 255, 255, 'b', 255, 255}));
}

TEST(Rfc2217Server, GarbageNeverGrowsItOrCrashesItAndDataFlowsAfterwards) {
  Rfc2217Server server;
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The arithmetic
  // is unsigned and wraps by definition.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Takes bits from the upper half because the low bits of such a generator repeat after short
    // cycles.
    server.feed(static_cast<std::uint8_t>(seed >> 16));
    if (i % 1000 == 0) {
      // Draining every 1000 bytes bounds the answers: fewer than 8000 bytes may pile up for 1000
      // fed in.
      EXPECT_LT(server.takeAnswers().size(), 8000u);
    }
  }
  // An endless sub-negotiation is read to its end and dropped.
  Rfc2217Server fresh;
  // A separate server, since the garbage may have left the other one in the middle of a command.
  // The value is 100000 bytes where a baud rate has four, so it gets no answer, and none of it may
  // come out as data. The a0 behind it shows that the end of the sub-negotiation was still
  // recognised.
  Fed fed = feedAll(fresh,
                    bytes({255, 250, 44, 1}) + std::string(100000, 'x') + bytes({255, 240}) + "a0");
  EXPECT_EQ(fed.data, "a0");
  EXPECT_EQ(fed.answers, "");
}

}  // namespace
}  // namespace kinexa::sim
