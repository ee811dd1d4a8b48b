#include "protocol/exchange.h"

#include <gtest/gtest.h>

#include "app/window_design.h"
#include "link/fake_device.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa::test {
namespace {

// The exchange as a timer tick drives it: the tick adds to ticksWaited, then polls.
struct ExchangeFixture : ::testing::Test {
  ExchangeFixture() : device(clock), window(windowDesign()), k(device, clock, window) {
    k.port.comDevices[0] = "fake";
    openPort(k.port, "COM1", 9600, 'N', 8, '1');
  }
  int tick(const std::string& text, int length, int limit = 5) {
    clock.sleepMs(20);
    k.exchange.ticksWaited += 1;
    return pollCommand(k, text, length, limit);
  }
  std::string reply(int length) const { return std::string(k.exchange.replyBuffer.data(), length); }
  VirtualClock clock;
  FakeDevice device;
  WindowModel window;
  Kinexa k;
};

TEST_F(ExchangeFixture, AReplySplitOverTwoTicksCompletesInTheSecond) {
  EXPECT_EQ(tick("a0", 10), kPollWaiting);
  EXPECT_EQ(device.written, "a0");
  device.arrive("QM11 ");
  EXPECT_EQ(tick("a0", 10), kPollWaiting);
  device.arrive("V1.23");
  EXPECT_EQ(tick("a0", 10), kPollComplete);
  EXPECT_EQ(reply(10), "QM11 V1.23");
  EXPECT_EQ(k.exchange.exchangeOpen, 1);  // the calling phase ends the exchange
}

TEST_F(ExchangeFixture, TimesOutAtTheSixthTickAfterTheSend) {
  std::vector<int> results;
  for (int i = 0; i < 7; ++i) results.push_back(tick("a0", 10));
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 1, 1, 2}));
}

TEST_F(ExchangeFixture, AReplyCompleteInTheTickThatWouldTimeOutIsTaken) {
  for (int i = 0; i < 6; ++i) tick("g05", 7);
  device.arrive("01234\r\n");
  EXPECT_EQ(tick("g05", 7), kPollComplete);
}

TEST_F(ExchangeFixture, AnErrorReplyCompletesAndItsRestIsDiscarded) {
  tick("h1400007", 2);
  device.arrive("?ab");
  device.arrive("cd", 10);  // the rest trickles in after the expected length
  const std::int64_t before = clock.nowMs();
  EXPECT_EQ(tick("h1400007", 2), kPollComplete);
  EXPECT_EQ(k.exchange.replyBuffer[0], '?');
  EXPECT_LE(clock.nowMs() - before, 20 + 51);
  EXPECT_EQ(queuedByteCount(k.port), 0);
}

TEST_F(ExchangeFixture, NothingIsResentWhileAnExchangeIsOpen) {
  tick("a0", 10);
  tick("e3", 10);
  tick("z", 10);
  EXPECT_EQ(device.written, "a0");
  k.exchange.exchangeOpen = 0;
  tick("e3", 10);
  EXPECT_EQ(device.written, "a0e3");
}

TEST_F(ExchangeFixture, ReplyLengthZeroCompletesAtTheFirstTickAfterTheSend) {
  EXPECT_EQ(tick("K", 0), kPollWaiting);
  EXPECT_EQ(tick("K", 0), kPollComplete);
}

// A link phase's step takes the drive's reply or its refusal; bytes whose used characters are
// not of their kind end the exchange as a time-out would: the port closes and the search
// starts again.
TEST_F(ExchangeFixture, AStepTakesOnlyTheDrivesReplyOrItsRefusal) {
  const struct {
    const char* command;
    int length;
    const char* reply;
    int result;
  } cases[] = {
      {"e3", 10, "+0001234\r\n", kPollComplete},
      {"e3", 10, "?ERR    \r\n", kPollComplete},
      {"e3", 10, "#+0001234\r", kPollTimedOut},
      {"e3", 10, "DDDDDDDDDD", kPollTimedOut},
      {"m", 2, "OK", kPollComplete},
      {"m", 2, "?E", kPollComplete},
      {"e3", 10, "+0001234\n\r", kPollComplete},  // the trailer is the drive's own
      {"m", 2, "ok", kPollComplete},              // so is the acknowledgement's text
      {"j03", 6, "E:dd\r\n", kPollComplete},
      {"j03", 6, "ZZZZZZ", kPollTimedOut},
      {"j03", 6, "#E:dd\r", kPollTimedOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.reply);
    openPort(k.port, "COM1", 9600, 'N', 8, '1');
    k.link.linkPhase = LinkPhase::ReadE;
    endExchange(k);
    clock.sleepMs(20);
    EXPECT_EQ(exchangeStep(k, c.command, c.length, 5), kPollWaiting);
    device.arrive(c.reply);
    clock.sleepMs(20);
    k.exchange.ticksWaited += 1;
    EXPECT_EQ(exchangeStep(k, c.command, c.length, 5), c.result);
    EXPECT_EQ(k.exchange.exchangeOpen, 0);
    const bool dropped = c.result == kPollTimedOut;
    EXPECT_EQ(k.port.portOpen, dropped ? 0 : 1);
    EXPECT_EQ(k.link.linkPhase, dropped ? LinkPhase::StartSearch : LinkPhase::ReadE);
  }
}

TEST_F(ExchangeFixture, TheBlockingSendWaitsForTheReplyAndDiscardsIt) {
  device.arrive("stale");
  const std::uint8_t data[] = {'+', '1'};
  const std::int64_t before = clock.nowMs();
  device.arrive("ok", 5);
  sendCommandBlocking(k, "T1", data, 2, 2);
  EXPECT_EQ(device.written, "T1+1");
  EXPECT_LE(clock.nowMs() - before, 6);
  EXPECT_EQ(queuedByteCount(k.port), 0);
  // No answer: gives up after about 100 ms.
  sendCommandBlocking(k, "T0", nullptr, 0, 2);
  EXPECT_GE(clock.nowMs() - before, 100);
  EXPECT_LE(clock.nowMs() - before, 110);
}

struct SetCase {
  const char* prefix;
  bool isSigned;
  int count;
  std::int32_t value;
  const char* expected;
};

TEST(BuildSetCommand, FormatsFixedWidthValues) {
  const SetCase cases[] = {
      {"f0", true, 8, 12345678, "f0+2345678"},
      {"f0", true, 8, 0, "f0+0000000"},
      {"f0", true, 8, -1234, "f0-0001234"},
      {"f3", true, 8, 1234, "f3+0001234"},
      {"h14", false, 5, -7, "h1400007"},
      {"h32", false, 5, 3, "h3200003"},
      {"h32", false, 5, 123456, "h3223456"},
      {"f12", true, 8, -2147483647 - 1, "f12-7483648"},  // the most negative value
      {"x", true, 1, -5, "x-"},
      {"f0", true, 10, -1, "f0-000000001"},  // cut to the buffer's 11 characters
  };
  VirtualClock clock;
  FakeDevice device(clock);
  WindowModel window(windowDesign());
  Kinexa k(device, clock, window);
  for (const SetCase& c : cases) {
    buildSetCommand(k, c.prefix, c.isSigned, c.count, c.value);
    EXPECT_EQ(commandText(k), std::string(c.expected).substr(0, 11)) << c.prefix << " " << c.value;
  }
}

TEST(ReplyParsers, ConvertReplyFields) {
  EXPECT_EQ(parseHex4("00A1"), 161);
  EXPECT_EQ(parseHex4("00a1"), 161);
  EXPECT_EQ(parseHex4(" 1F2"), 498);
  EXPECT_EQ(parseHex4("FFFF"), 65535);
  EXPECT_EQ(parseHex4("1F"), 0x1F00);  // missing characters count 0
  EXPECT_EQ(parseHex4("?x-+"), 0);
  EXPECT_EQ(parseHex2("1F"), 31);
  EXPECT_EQ(parseHex2("0812"), 8);

  EXPECT_EQ(parseDecimal("+0001234"), 1234);
  EXPECT_EQ(parseDecimal("-0001234"), -1234);
  EXPECT_EQ(parseDecimal("   42xyz"), 42);
  EXPECT_EQ(parseDecimal("?1234567"), 0);
  EXPECT_EQ(parseDecimal(""), 0);
  EXPECT_EQ(parseDecimal("99999999999"), 2147483647);  // saturates instead of wrapping
  EXPECT_EQ(parseDecimal("-99999999999"), -2147483647 - 1);
}

}  // namespace
}  // namespace kinexa::test
