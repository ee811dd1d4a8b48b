// The command exchange with the drive: a non-blocking exchange advanced once per timer
// tick, a blocking send, the set-command encoder and the reply field parsers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kinexa {

struct Kinexa;

constexpr int kReplyBufferSize = 500;
constexpr int kCommandBufferSize = 12;  // up to 11 characters and a zero

struct Exchange {
  int exchangeOpen = 0;  // 1 from the send until the calling phase ends the exchange
  int ticksWaited = 0;   // timer ticks since the last send
  std::array<char, kReplyBufferSize> replyBuffer{};
  std::array<char, kCommandBufferSize> commandBuffer{};
};

enum PollResult { kPollComplete = 0, kPollWaiting = 1, kPollTimedOut = 2 };

// One step of the exchange: sends `text` when no exchange is open, else looks for a
// reply of `replyLength` bytes. Returns kPollComplete, kPollWaiting or kPollTimedOut.
int pollCommand(Kinexa& k, const std::string& text, int replyLength, int tickLimit);
// Sends the text and data byte by byte, waits up to 100 ms for `waitCount` reply bytes
// and discards whatever came.
void sendCommandBlocking(Kinexa& k, const std::string& text, const std::uint8_t* data, int count,
                         int waitCount);
// Builds prefix + fixed-width value into commandBuffer: signed fields carry a sign and
// count-1 digits, unsigned ones count digits; digits beyond the field are cut on the left.
void buildSetCommand(Kinexa& k, const std::string& prefix, bool isSigned, int count,
                     std::int32_t value);
std::string commandText(const Kinexa& k);

std::int32_t parseDecimal(std::string_view text);
int parseHex4(std::string_view text);
int parseHex2(std::string_view text);

}  // namespace kinexa
