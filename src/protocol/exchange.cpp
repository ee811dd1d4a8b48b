#include "protocol/exchange.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/number_text.h"
#include "profile/drive_profile.h"
#include "protocol/reply_shape.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

constexpr std::uint32_t kErrorReplyWaitMs = 50;  // lets the rest of an error reply arrive
constexpr std::uint32_t kErrorReplyQuietMs = 10;
constexpr std::uint32_t kBlockingReplyWaitMs = 100;
constexpr std::uint32_t kLiveReplyWaitMs = 100;

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // blanks, signs and missing characters count nothing
}

// Text shorter than `digits` counts as if zeros followed it: "1F" read with 4 digits gives 0x1F00,
// not 0x001F.
int parseHex(std::string_view text, int digits) {
  int value = 0;
  for (int i = 0; i < digits; ++i)
    value = (value << 4) + (i < static_cast<int>(text.size()) ? hexDigitValue(text[i]) : 0);
  return value;
}

}  // namespace

int pollCommand(Kinexa& k, const std::string& text, int replyLength, int tickLimit) {
  Exchange& ex = k.exchange;
  if (ex.exchangeOpen == 0) {
    purgeReceive(k.port);
    writeText(k.port, text);
    ex.exchangeOpen = 1;
    ex.ticksWaited = 0;
    ex.awaitedLength = std::clamp(replyLength, 0, kReplyBufferSize);
    return kPollWaiting;  // never look for the reply in the tick that sent
  }
  replyLength = std::clamp(replyLength, 0, kReplyBufferSize);
  if (queuedByteCount(k.port) >= replyLength) {
    for (int i = 0; i < replyLength; ++i)
      ex.replyBuffer[i] = static_cast<char>(readByte(k.port) & 0xFF);
    // An error reply is as long as the drive makes it: the rest is let arrive (within the
    // 50 ms) and discarded, so that none of it is taken for the next reply.
    if (ex.replyBuffer[0] == '?') takeUntilQuiet(k.port, kErrorReplyQuietMs, kErrorReplyWaitMs, 0);
    purgeReceive(k.port);
    return kPollComplete;
  }
  return ex.ticksWaited > tickLimit ? kPollTimedOut : kPollWaiting;
}

void endExchange(Kinexa& k) {
  k.exchange.exchangeOpen = 0;
}

// Blocks for the pause in `closePort` when the port was open. Ending the exchange matters because
// a later `pollCommand` would otherwise wait for a reply to a command it never sent.
void dropLink(Kinexa& k) {
  closePort(k.port);
  k.link.linkPhase = LinkPhase::StartSearch;
  endExchange(k);
}

int exchangeStep(Kinexa& k, const std::string& text, int replyLength, int tickLimit) {
  int result = pollCommand(k, text, replyLength, tickLimit);
  if (result == kPollComplete) {
    endExchange(k);
    // Bytes that are neither the drive's reply nor its refusal (junk on the line, a reply
    // shifted by it) are no answer at all: the exchange ends as if none had come.
    const std::string_view reply(
        k.exchange.replyBuffer.data(),
        static_cast<std::size_t>(std::clamp(replyLength, 0, kReplyBufferSize)));
    if (!isErrorReply(reply) && !replyUsable(k, text, reply)) result = kPollTimedOut;
  }
  if (result == kPollTimedOut) dropLink(k);
  return result;
}

// Leaves `exchangeOpen` and the link phase alone, also on failure, and does not check the reply's
// shape. On a timeout `replyBuffer` still holds the previous reply.
bool exchangeNow(Kinexa& k, const std::string& text, int replyLength, bool purge) {
  if (purge) purgeReceive(k.port);
  writeText(k.port, text);
  replyLength = std::clamp(replyLength, 0, kReplyBufferSize);
  if (waitForBytes(k.port, replyLength, kLiveReplyWaitMs) == -1) return false;
  for (int i = 0; i < replyLength; ++i)
    k.exchange.replyBuffer[i] = static_cast<char>(readByte(k.port) & 0xFF);
  return true;
}

void sendCommandBlocking(Kinexa& k, const std::string& text, const std::uint8_t* data, int count,
                         int waitCount) {
  purgeReceive(k.port);
  for (char c : text) {
    if (c == '\0') break;
    writeByte(k.port, static_cast<std::uint8_t>(c));
  }
  for (int i = 0; data != nullptr && i < count; ++i) writeByte(k.port, data[i]);
  // The result is dropped, so the caller cannot learn here whether the drive answered; a silent
  // drive costs the full wait.
  waitForBytes(k.port, waitCount, kBlockingReplyWaitMs);
  purgeReceive(k.port);
}

// Example: prefix "e03", signed, count 8, value -1234. The number is right-aligned in ten
// characters, its last eight are appended, blanks become zeros ("e0300001234"), and the sign then
// replaces the first character of the field: "e03-0001234". Unsigned 123456 with count 5 becomes
// "23456".
void buildSetCommand(Kinexa& k, const std::string& prefix, bool isSigned, int count,
                     std::int32_t value) {
  count = std::clamp(count, 1, 10);
  // Wide enough for the magnitude of the most negative value.
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  char field[16];
  std::snprintf(field, sizeof field, "%10lld", magnitude);
  std::string text = prefix.substr(0, prefix.find('\0'));
  text.append(field + 10 - count, count);
  // Runs over the whole text, so a blank in the prefix turns into a zero as well.
  for (char& c : text)
    if (c == ' ') c = '0';
  if (isSigned) text[text.size() - count] = value < 0 ? '-' : '+';
  // An over-long prefix never runs past the buffer: the text is cut to its capacity.
  text.resize(std::min<std::size_t>(text.size(), kCommandBufferSize - 1));
  // Clearing the whole buffer and keeping the text one short of its capacity leaves a zero byte at
  // the end, which `commandText` needs to find the end.
  k.exchange.commandBuffer.fill('\0');
  std::copy(text.begin(), text.end(), k.exchange.commandBuffer.begin());
}

std::string commandText(const Kinexa& k) {
  return std::string(k.exchange.commandBuffer.data());
}

bool replyUsable(const Kinexa& k, std::string_view command, std::string_view reply) {
  GReadField gField = GReadField::Digits;
  if (command.size() > 1 && command[0] == 'g') {
    int number = 0;
    // Capped: a command text of any length never overflows the number.
    for (char c : command.substr(1))
      number = std::min(number * 10 + (c >= '0' && c <= '9' ? c - '0' : 0), 1'000'000);
    if (inRanges(driveProfile(k.link.modelCode).decimalValueGReads, number))
      gField = GReadField::DecimalValue;
  }
  return replyFits(command, reply, gField);
}

std::int32_t parseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  constexpr long long kLimit = std::numeric_limits<std::int32_t>::max() + 1LL;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = std::min(value * 10 + (text[i] - '0'), kLimit);  // saturates, never overflows
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<long long>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

int parseHex4(std::string_view text) {
  return parseHex(text, 4);
}
int parseHex2(std::string_view text) {
  return parseHex(text, 2);
}

}  // namespace kinexa
