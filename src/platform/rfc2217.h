// The client's half of a telnet connection with the COM-PORT-OPTION (RFC 2217): a serial
// device server's port set up and driven over TCP. A pure codec, bytes in and bytes out, so
// that every negotiation can be checked without a socket; the device in posix/ moves the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/serial_device.h"

namespace kinexa::rfc2217 {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                              kSb = 250, kSe = 240;
inline constexpr std::uint8_t kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;

// Commands of the COM-PORT-OPTION from the client; the server answers each with 100 more.
// (The simulated drive's server in sim/ answers them from the same table.)
enum Command : std::uint8_t {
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
inline constexpr std::uint8_t kServerOffset = 100;

// Values of SET-CONTROL and PURGE-DATA used here.
inline constexpr std::uint8_t kDtrOn = 8, kDtrOff = 9, kRtsOn = 11, kRtsOff = 12;
inline constexpr std::uint8_t kPurgeReceive = 1, kPurgeTransmit = 2;

// What the server has confirmed so far; nothing where it has not answered yet.
struct Confirmed {
  std::optional<int> baudRate;
  std::optional<int> dataBits;
  std::optional<Parity> parity;
  bool otherParity = false;     // mark or space, which the tool never asks for
  std::optional<int> stopBits;  // 1 or 2; 1.5 (3 on the wire) reads as 0
};

// A subnegotiation longer than this is no COM-PORT answer: it is dropped, not kept.
inline constexpr std::size_t kMaxSubnegotiation = 64;

// `data` with every 0xFF doubled, as telnet carries it.
Bytes escapeData(const std::uint8_t* data, int size);

class Client {
 public:
  // What the client says first: it will send binary and the COM-PORT-OPTION, and asks the
  // server for binary and no go-ahead.
  static Bytes greeting();
  // The four commands that set the line; the server confirms each with the value it applies.
  static Bytes setLine(const LineSettings& settings);
  static Bytes setControl(std::uint8_t value);
  static Bytes purge(std::uint8_t which);

  // Takes bytes from the server: the serial data, unescaped, goes to `data`; the answers the
  // client owes (refusals of options it does not know) to `reply`. Sequences split across
  // calls are kept until they are whole. A subnegotiation that another command breaks off is
  // dropped, and that command is taken as it is outside one.
  void receive(const std::uint8_t* bytes, int size, Bytes& data, Bytes& reply);

  const Confirmed& confirmed() const { return confirmed_; }
  // The server agreed to the COM-PORT-OPTION (DO), or refused it (DONT).
  bool comPortAccepted() const { return comPortAccepted_; }
  bool comPortRefused() const { return comPortRefused_; }
  // Forgets what was confirmed, before the line is set anew.
  void clearConfirmed() { confirmed_ = {}; }
  // The bytes kept of a subnegotiation not yet ended; never more than kMaxSubnegotiation.
  std::size_t heldBytes() const { return sub_.size(); }

 private:
  enum class State { Data, Iac, Verb, Sub, SubIac };
  // The byte after an IAC, in the data or inside a subnegotiation.
  void afterIac(std::uint8_t b, Bytes& data);
  void negotiate(std::uint8_t verb, std::uint8_t option, Bytes& reply);
  void keepInSubnegotiation(std::uint8_t b);
  void subnegotiation();

  State state_ = State::Data;
  std::uint8_t verb_ = 0;
  Bytes sub_;
  bool subOverflowed_ = false;
  Confirmed confirmed_;
  bool comPortAccepted_ = false;
  bool comPortRefused_ = false;
};

}  // namespace kinexa::rfc2217
