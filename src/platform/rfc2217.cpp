#include "platform/rfc2217.h"

namespace kinexa::rfc2217 {

namespace {

// The value is escaped because a lone 0xFF in it would read as IAC and break the framing; the
// framing bytes themselves must stay single.
Bytes command(std::uint8_t code, const Bytes& value) {
  Bytes out = {kIac, kSb, kComPort, code};
  const Bytes escaped = escapeData(value.data(), static_cast<int>(value.size()));
  out.insert(out.end(), escaped.begin(), escaped.end());
  out.push_back(kIac);
  out.push_back(kSe);
  return out;
}

}  // namespace

// For example FF 01 becomes FF FF 01. A size of zero or less gives an empty result.
Bytes escapeData(const std::uint8_t* data, int size) {
  Bytes out;
  out.reserve(static_cast<std::size_t>(size > 0 ? size : 0));
  for (int i = 0; i < size; ++i) {
    out.push_back(data[i]);
    if (data[i] == kIac) out.push_back(kIac);
  }
  return out;
}

Bytes Client::greeting() {
  return {kIac, kWill, kBinary,          kIac, kDo,   kBinary, kIac, kWill, kSuppressGoAhead,
          kIac, kDo,   kSuppressGoAhead, kIac, kWill, kComPort};
}

Bytes Client::setLine(const LineSettings& settings) {
  // The rate travels as four bytes, highest first: 9600 is 0x2580 and goes out as 0, 0, 37, 128.
  const auto rate = static_cast<std::uint32_t>(settings.baudRate);
  Bytes out = command(kSetBaudRate,
                      {static_cast<std::uint8_t>(rate >> 24), static_cast<std::uint8_t>(rate >> 16),
                       static_cast<std::uint8_t>(rate >> 8), static_cast<std::uint8_t>(rate)});
  const auto append = [&out](const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
  };
  append(command(kSetDataSize, {static_cast<std::uint8_t>(settings.dataBits == 7 ? 7 : 8)}));
  // These wire values must match the ones subnegotiation() reads back: 1 none, 2 odd, 3 even.
  const std::uint8_t parity = settings.parity == Parity::Odd    ? 2
                              : settings.parity == Parity::Even ? 3
                                                                : 1;
  append(command(kSetParity, {parity}));
  append(command(kSetStopSize, {static_cast<std::uint8_t>(settings.stopBits == 2 ? 2 : 1)}));
  return out;
}

Bytes Client::setControl(std::uint8_t value) {
  return command(kSetControl, {value});
}

Bytes Client::purge(std::uint8_t which) {
  return command(kPurgeData, {which});
}

void Client::receive(const std::uint8_t* bytes, int size, Bytes& data, Bytes& reply) {
  for (int i = 0; i < size; ++i) {
    const std::uint8_t b = bytes[i];
    switch (state_) {
      case State::Data:
        if (b == kIac) {
          state_ = State::Iac;
        } else {
          data.push_back(b);
        }
        break;
      case State::Iac:
        afterIac(b, data);
        break;
      case State::Verb:
        negotiate(verb_, b, reply);
        state_ = State::Data;
        break;
      case State::Sub:
        if (b == kIac) {
          state_ = State::SubIac;
        } else {
          keepInSubnegotiation(b);
        }
        break;
      case State::SubIac:
        if (b == kIac) {
          keepInSubnegotiation(kIac);
          state_ = State::Sub;
        } else if (b == kSe) {
          if (!subOverflowed_) subnegotiation();
          state_ = State::Data;
        } else {
          // Any other command breaks the subnegotiation off: what it held is dropped, and the
          // command counts as it would outside, so that a WILL or DO in it is answered and
          // its option byte never reaches the serial data.
          afterIac(b, data);
        }
        break;
    }
  }
}

void Client::afterIac(std::uint8_t b, Bytes& data) {
  if (b == kIac) {
    data.push_back(kIac);
    state_ = State::Data;
  } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
    verb_ = b;
    state_ = State::Verb;
  } else if (b == kSb) {
    sub_.clear();
    subOverflowed_ = false;
    state_ = State::Sub;
  } else {
    state_ = State::Data;  // NOP, GA, AYT, a stray SE and the like carry nothing for the line
  }
}

void Client::keepInSubnegotiation(std::uint8_t b) {
  if (sub_.size() < kMaxSubnegotiation) {
    sub_.push_back(b);
  } else {
    subOverflowed_ = true;
  }
}

void Client::negotiate(std::uint8_t verb, std::uint8_t option, Bytes& reply) {
  const bool ours = option == kBinary || option == kSuppressGoAhead || option == kComPort;
  if (option == kComPort) {
    // These flags only ever get set here; clearConfirmed() leaves them alone.
    if (verb == kDo) comPortAccepted_ = true;
    if (verb == kDont) comPortRefused_ = true;
  }
  // The options asked for in the greeting are answered by these; no answer is owed. Anything
  // else the server wants is refused once, and a refusal is never answered (no loop).
  if (ours) return;
  if (verb == kDo) reply.insert(reply.end(), {kIac, kWont, option});
  if (verb == kWill) reply.insert(reply.end(), {kIac, kDont, option});
}

void Client::subnegotiation() {
  if (sub_.size() < 2 || sub_[0] != kComPort) return;
  const std::uint8_t code = sub_[1];
  const Bytes value(sub_.begin() + 2, sub_.end());
  // Every answer kept here carries a rate of four bytes or a value of one; another length is
  // a broken answer, and nothing is taken from it.
  if (value.size() != (code == kServerOffset + kSetBaudRate ? 4u : 1u)) return;
  switch (code) {
    case kServerOffset + kSetBaudRate: {
      const std::uint32_t rate = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                                 (std::uint32_t{value[2]} << 8) | value[3];
      if (rate <= 10'000'000) confirmed_.baudRate = static_cast<int>(rate);
      break;
    }
    case kServerOffset + kSetDataSize:
      confirmed_.dataBits = value[0];
      break;
    case kServerOffset + kSetParity:
      if (value[0] >= 1 && value[0] <= 3) {
        confirmed_.parity = value[0] == 2   ? Parity::Odd
                            : value[0] == 3 ? Parity::Even
                                            : Parity::None;
      } else {
        confirmed_.otherParity = true;
      }
      break;
    case kServerOffset + kSetStopSize:
      confirmed_.stopBits = value[0] == 1 || value[0] == 2 ? value[0] : 0;
      break;
    default:
      break;  // line and modem state notices, control and purge answers: nothing to keep
  }
}

}  // namespace kinexa::rfc2217
