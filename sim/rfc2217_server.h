// The server's side of a telnet connection with the COM-PORT-OPTION (RFC 2217), without
// sockets: network bytes in, the data bytes for the serial line and the answers for the
// client out. The client sets the line (baud rate, data bits, parity, stop bits, DTR/RTS)
// and purges buffers; every request is answered with the value now in effect. Options other
// than COM-PORT-OPTION, BINARY and SUPPRESS-GO-AHEAD are refused; unknown sub-options are
// ignored. No input can make it grow without bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/serial_device.h"

namespace kinexa::sim {

// Where the simulated drive listens unless told otherwise: this machine only.
inline constexpr const char* kDefaultListenAddress = "127.0.0.1";

namespace telnet {
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;
}  // namespace telnet

// COM-PORT-OPTION commands as the client sends them; the server answers with the code + 100.
enum ComPortCommand : std::uint8_t {
  kSignature = 0,
  kSetBaudRate = 1,
  kSetDataSize = 2,
  kSetParity = 3,
  kSetStopSize = 4,
  kSetControl = 5,
  kNotifyLineState = 6,
  kNotifyModemState = 7,
  kFlowControlSuspend = 8,
  kFlowControlResume = 9,
  kSetLineStateMask = 10,
  kSetModemStateMask = 11,
  kPurgeData = 12,
};
inline constexpr std::uint8_t kServerCodeOffset = 100;

// What one network byte meant.
struct Rfc2217Event {
  int dataByte = -1;  // 0..255: a byte for the serial line; -1: none
  // PURGE-DATA asked, as a serial device server flushes its port: 1 the bytes the line
  // received and the client has not yet had (the drive's replies), 2 the bytes on their way
  // to the line, 3 both; 0: none.
  int purge = 0;
};

class Rfc2217Server {
 public:
  // Feeds one byte from the client; answers it owes the client collect in takeAnswers().
  Rfc2217Event feed(std::uint8_t byte);
  // The answers collected since the last call, ready to send.
  std::string takeAnswers();
  // Serial bytes for the client, with every 0xFF doubled.
  static std::string encodeData(std::string_view bytes);

  // The line as the client set it (9600 8N1 until it sets one).
  const LineSettings& lineSettings() const { return line_; }
  bool dtr() const { return dtr_; }
  bool rts() const { return rts_; }
  bool comPortOptionAgreed() const { return comPortAgreed_; }

 private:
  enum class State { Data, Iac, Will, Wont, Do, Dont, Sub, SubIac };

  void negotiate(std::uint8_t verb, std::uint8_t option);
  Rfc2217Event subnegotiation();
  void answer(std::uint8_t command, std::string_view value);
  void answerNumber(std::uint8_t command, std::uint32_t value, int bytes);

  State state_ = State::Data;
  std::string sub_;  // the sub-negotiation read so far, IAC doubling undone
  bool subOverflow_ = false;
  std::string answers_;
  LineSettings line_;
  bool dtr_ = true;
  bool rts_ = true;
  bool breakOn_ = false;
  std::uint8_t lineStateMask_ = 0;
  std::uint8_t modemStateMask_ = 0;
  bool comPortAgreed_ = false;
  // Options in effect: on the client's side (it WILL) and on ours (we WILL), by option code.
  bool clientWill_[256] = {};
  bool serverWill_[256] = {};
};

}  // namespace kinexa::sim
