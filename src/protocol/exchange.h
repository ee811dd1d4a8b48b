// The command exchange with the drive: a non-blocking exchange advanced once per timer
// tick, a blocking send, the set-command encoder and the reply field parsers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/records.h"

namespace kinexa {

struct Kinexa;

enum PollResult { kPollComplete = 0, kPollWaiting = 1, kPollTimedOut = 2 };

// One step of the exchange: sends `text` when no exchange is open, else looks for a
// reply of `replyLength` bytes. Returns kPollComplete, kPollWaiting or kPollTimedOut.
int pollCommand(Kinexa& k, const std::string& text, int replyLength, int tickLimit);
// Ends the open exchange, so that the next pollCommand sends again.
void endExchange(Kinexa& k);
// A reply that never came: closes the port and goes back to the start of the search.
void dropLink(Kinexa& k);
// pollCommand as the link's phases run it: a complete exchange is ended (the reply stays
// in replyBuffer), a timed-out one drops the link.
int exchangeStep(Kinexa& k, const std::string& text, int replyLength, int tickLimit);
// The blocking read of the cyclic poll: purges (unless `purge` is false), sends, waits up to
// 100 ms for the whole reply and takes it into replyBuffer. False when it did not come.
bool exchangeNow(Kinexa& k, const std::string& text, int replyLength, bool purge = true);
// Sends the text and data byte by byte, waits up to 100 ms for `waitCount` reply bytes
// and discards whatever came.
void sendCommandBlocking(Kinexa& k, const std::string& text, const std::uint8_t* data, int count,
                         int waitCount);
// Builds prefix + fixed-width value into commandBuffer: signed fields carry a sign and
// count-1 digits, unsigned ones count digits; digits beyond the field are cut on the left.
void buildSetCommand(Kinexa& k, const std::string& prefix, bool isSigned, int count,
                     std::int32_t value);
std::string commandText(const Kinexa& k);

// Whether `reply`, the bytes taken for `command`, may be used (replyFits), with the linked
// model's live values read by "g" taken as the decimal values they are.
bool replyUsable(const Kinexa& k, std::string_view command, std::string_view reply);

std::int32_t parseDecimal(std::string_view text);
int parseHex4(std::string_view text);
int parseHex2(std::string_view text);

}  // namespace kinexa
