// The serial port as the link uses it: one port at a time, fixed line settings, and a
// few byte-level operations whose results are small integers (-2: port not open).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/records.h"

namespace kinexa {

struct Kinexa;

// Opens `name` ("COM1".."COM9" or a device path). Returns 0, or -2 when it cannot be opened.
int openPort(SerialPort& port, const std::string& name, int baudRate, char parity, int dataBits,
             char stopBits);
// Reopens the port selected in the settings at 8N1 and the given rate, with RTS raised.
void openDriveLink(Kinexa& k, int baudRate);
int closePort(SerialPort& port);
void purgeReceive(SerialPort& port);
enum class LineSignal { SetRts, ClearRts, SetDtr, ClearDtr };
void setLineSignal(SerialPort& port, LineSignal signal);
int queuedByteCount(SerialPort& port);
// 0 when at least `count` bytes are waiting (tested before the time), -1 after the time-out.
int waitForBytes(SerialPort& port, int count, std::uint32_t timeoutMs);
int readByte(SerialPort& port);
// Takes the rest of a reply whose length the drive chooses (an error reply, junk): every byte
// that arrives until the line has been quiet for `quietMs`, for `longestMs` at most, so that a
// flood cannot hold the caller and nothing of it is taken for the next command's reply. The
// first `keep` bytes taken are returned.
std::string takeUntilQuiet(SerialPort& port, std::uint32_t quietMs, std::uint32_t longestMs,
                           std::size_t keep);
void writeByte(SerialPort& port, std::uint8_t byte);
void writeText(SerialPort& port, const std::string& text);

// "COM N" for a 0-based port index.
std::string comPortName(int comPortIndex);

}  // namespace kinexa
