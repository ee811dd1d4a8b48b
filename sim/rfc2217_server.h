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

#include "platform/rfc2217.h"
#include "platform/serial_device.h"

namespace kinexa::sim {

// Where the simulated drive listens unless told otherwise: this machine only.
inline constexpr const char* kDefaultListenAddress = "127.0.0.1";

// The protocol's codes are the tool's client's (platform/rfc2217.h), so both ends speak from
// one table.
namespace telnet {
using rfc2217::kBinary;
using rfc2217::kDo;
using rfc2217::kDont;
using rfc2217::kIac;
using rfc2217::kSb;
using rfc2217::kSe;
using rfc2217::kSuppressGoAhead;
using rfc2217::kWill;
using rfc2217::kWont;
inline constexpr std::uint8_t kComPortOption = rfc2217::kComPort;
}  // namespace telnet

using ComPortCommand = rfc2217::Command;
using rfc2217::kFlowControlResume;
using rfc2217::kFlowControlSuspend;
using rfc2217::kNotifyLineState;
using rfc2217::kNotifyModemState;
using rfc2217::kPurgeData;
using rfc2217::kSetBaudRate;
using rfc2217::kSetControl;
using rfc2217::kSetDataSize;
using rfc2217::kSetLineStateMask;
using rfc2217::kSetModemStateMask;
using rfc2217::kSetParity;
using rfc2217::kSetStopSize;
using rfc2217::kSignature;
inline constexpr std::uint8_t kServerCodeOffset = rfc2217::kServerOffset;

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
