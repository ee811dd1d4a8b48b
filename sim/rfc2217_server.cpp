/*
 * Decodes a client's telnet stream one byte at a time and keeps the serial settings it asks for.
 * feed() is a state machine whose position in state_ survives between calls, so a command may be
 * split across network reads at any byte. Plain data comes back as an event, option verbs go to
 * negotiate(), and a finished sub-negotiation goes to subnegotiation(), which changes line_ and
 * the control flags. Replies pile up in answers_ until takeAnswers() hands them over.
 */
#include "sim/rfc2217_server.h"

namespace kinexa::sim {

namespace {

// A sub-negotiation longer than this is garbage: it is read to its end and dropped.
constexpr std::size_t kMaxSubnegotiation = 64;
// The highest baud rate a client may set; larger requests keep the rate in effect.
constexpr std::uint32_t kMaxBaudRate = 4'000'000;
constexpr const char* kSignatureText = "kinexa-drive-sim";

// Asked for WILL and DO alone: a refused option never gets its flag set, so a later WONT or DONT
// for it passes without a reply.
bool accepted(std::uint8_t option) {
  return option == telnet::kComPortOption || option == telnet::kBinary ||
         option == telnet::kSuppressGoAhead;
}

std::uint8_t parityCode(Parity parity) {
  switch (parity) {
    case Parity::Odd:
      return 2;
    case Parity::Even:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

std::string Rfc2217Server::encodeData(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    out.push_back(c);
    // The cast matters where char is signed: 0xFF would then read as -1 and not match.
    if (static_cast<std::uint8_t>(c) == telnet::kIac) out.push_back(c);
  }
  return out;
}

std::string Rfc2217Server::takeAnswers() {
  std::string out;
  // The swap empties answers_, so no reply is handed out twice.
  out.swap(answers_);
  return out;
}

Rfc2217Event Rfc2217Server::feed(std::uint8_t byte) {
  switch (state_) {
    case State::Data:
      if (byte == telnet::kIac) {
        state_ = State::Iac;
        return {};
      }
      return {byte, 0};
    case State::Iac:
      // Two-byte commands end here, so Data is the state to go back to; the verbs and SB override
      // it because more bytes follow.
      state_ = State::Data;
      switch (byte) {
        case telnet::kIac:
          return {byte, 0};
        case telnet::kWill:
          state_ = State::Will;
          break;
        case telnet::kWont:
          state_ = State::Wont;
          break;
        case telnet::kDo:
          state_ = State::Do;
          break;
        case telnet::kDont:
          state_ = State::Dont;
          break;
        case telnet::kSb:
          // An abandoned sub-negotiation leaves its bytes and flag behind, so both are reset at
          // the start.
          sub_.clear();
          subOverflow_ = false;
          state_ = State::Sub;
          break;
        default:  // NOP, GA, AYT, a stray SE ...: nothing to do for a serial line
          break;
      }
      return {};
    case State::Will:
    case State::Wont:
    case State::Do:
    case State::Dont: {
      // The verb has to be read from state_ before state_ goes back to Data.
      const std::uint8_t verb = state_ == State::Will   ? telnet::kWill
                                : state_ == State::Wont ? telnet::kWont
                                : state_ == State::Do   ? telnet::kDo
                                                        : telnet::kDont;
      state_ = State::Data;
      negotiate(verb, byte);
      return {};
    }
    case State::Sub:
      if (byte == telnet::kIac) {
        state_ = State::SubIac;
      } else if (sub_.size() < kMaxSubnegotiation) {
        sub_.push_back(static_cast<char>(byte));
      } else {
        subOverflow_ = true;
      }
      return {};
    case State::SubIac:
      if (byte == telnet::kIac) {
        // A doubled IAC is one data byte of 0xFF, and it counts toward the size limit like the
        // others.
        state_ = State::Sub;
        if (sub_.size() < kMaxSubnegotiation)
          sub_.push_back(static_cast<char>(byte));
        else
          subOverflow_ = true;
        return {};
      }
      if (byte == telnet::kSe) {
        state_ = State::Data;
        return subOverflow_ ? Rfc2217Event{} : subnegotiation();
      }
      // IAC and a command inside a sub-negotiation: the client gave up on it.
      state_ = State::Iac;
      // The byte is handled again as the one after IAC, so IAC WILL cuts the sub-negotiation short
      // and still opens a negotiation. The recursion is one level deep, since state_ is now Iac.
      return feed(byte);
  }
  return {};
}

void Rfc2217Server::negotiate(std::uint8_t verb, std::uint8_t option) {
  const auto send = [this](std::uint8_t reply, std::uint8_t code) {
    answers_.push_back(static_cast<char>(telnet::kIac));
    answers_.push_back(static_cast<char>(reply));
    answers_.push_back(static_cast<char>(code));
  };
  // Only a change of state is answered, so that two ends cannot echo each other for ever.
  switch (verb) {
    case telnet::kWill:
      if (!accepted(option)) {
        // A refusal leaves no flag, so a repeated request is refused again.
        send(telnet::kDont, option);
      } else if (!clientWill_[option]) {
        clientWill_[option] = true;
        send(telnet::kDo, option);
      }
      break;
    case telnet::kWont:
      if (clientWill_[option]) {
        clientWill_[option] = false;
        send(telnet::kDont, option);
      }
      break;
    case telnet::kDo:
      if (!accepted(option)) {
        send(telnet::kWont, option);
      } else if (!serverWill_[option]) {
        serverWill_[option] = true;
        send(telnet::kWill, option);
      }
      break;
    case telnet::kDont:
      if (serverWill_[option]) {
        serverWill_[option] = false;
        send(telnet::kWont, option);
      }
      break;
  }
  // Agreement from either direction is enough, and it is lost when both flags are down.
  comPortAgreed_ = clientWill_[telnet::kComPortOption] || serverWill_[telnet::kComPortOption];
}

void Rfc2217Server::answer(std::uint8_t command, std::string_view value) {
  answers_.push_back(static_cast<char>(telnet::kIac));
  answers_.push_back(static_cast<char>(telnet::kSb));
  answers_.push_back(static_cast<char>(telnet::kComPortOption));
  answers_.push_back(static_cast<char>(command + kServerCodeOffset));
  // Only the value is escaped; doubling the IAC of the frame itself would destroy the frame.
  answers_ += encodeData(value);
  answers_.push_back(static_cast<char>(telnet::kIac));
  answers_.push_back(static_cast<char>(telnet::kSe));
}

void Rfc2217Server::answerNumber(std::uint8_t command, std::uint32_t value, int bytes) {
  std::string text;
  // Most significant byte first: 9600 in 4 bytes goes out as 00 00 25 80.
  for (int i = bytes - 1; i >= 0; --i) text.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  answer(command, text);
}

Rfc2217Event Rfc2217Server::subnegotiation() {
  if (sub_.size() < 2 || static_cast<std::uint8_t>(sub_[0]) != telnet::kComPortOption) return {};
  const auto command = static_cast<std::uint8_t>(sub_[1]);
  const std::string_view value = std::string_view(sub_).substr(2);
  // -1 stands for no value; the size checks below keep it out of the settings.
  const int first = value.empty() ? -1 : static_cast<std::uint8_t>(value[0]);
  Rfc2217Event event;
  switch (command) {
    case kSignature:
      // An empty one asks for ours; a text is the client's own, to be taken note of.
      if (value.empty()) answer(command, kSignatureText);
      break;
    case kSetBaudRate: {
      if (value.size() != 4) break;
      std::uint32_t rate = 0;
      for (char c : value) rate = (rate << 8) | static_cast<std::uint8_t>(c);
      // The bytes 00 01 C2 00 have built up to 115200 here. Zero and rates over the limit change
      // nothing, so the answer then reports the old rate.
      if (rate != 0 && rate <= kMaxBaudRate) line_.baudRate = static_cast<int>(rate);
      answerNumber(command, static_cast<std::uint32_t>(line_.baudRate), 4);
      break;
    }
    case kSetDataSize:
      if (value.size() != 1) break;
      if (first >= 5 && first <= 8) line_.dataBits = first;
      answerNumber(command, static_cast<std::uint32_t>(line_.dataBits), 1);
      break;
    case kSetParity:
      if (value.size() != 1) break;
      if (first == 1) line_.parity = Parity::None;
      if (first == 2) line_.parity = Parity::Odd;
      if (first == 3) line_.parity = Parity::Even;  // MARK and SPACE: not on this line
      answerNumber(command, parityCode(line_.parity), 1);
      break;
    case kSetStopSize:
      if (value.size() != 1) break;
      if (first == 1 || first == 2) line_.stopBits = first;  // 1.5: not on this line
      answerNumber(command, static_cast<std::uint32_t>(line_.stopBits), 1);
      break;
    case kSetControl: {
      if (value.size() != 1) break;
      int effect = -1;
      if (first <= 3) {
        effect = 1;  // no flow control, whatever was asked: the drive has none
      } else if (first <= 6) {
        // 4 only asks for the break state; 5 turns it on and 6 off. The DTR codes 7 to 9 and RTS
        // codes 10 to 12 follow the same pattern.
        if (first != 4) breakOn_ = first == 5;
        effect = breakOn_ ? 5 : 6;
      } else if (first <= 9) {
        if (first != 7) dtr_ = first == 8;
        effect = dtr_ ? 8 : 9;
      } else if (first <= 12) {
        if (first != 10) rts_ = first == 11;
        effect = rts_ ? 11 : 12;
      } else if (first <= 19) {
        effect = 14;  // no inbound flow control either
      }
      // Codes above 19 leave effect at -1 and get no answer.
      if (effect >= 0) answerNumber(command, static_cast<std::uint32_t>(effect), 1);
      break;
    }
    case kSetLineStateMask:
    case kSetModemStateMask:
      if (value.size() != 1) break;
      (command == kSetLineStateMask ? lineStateMask_ : modemStateMask_) =
          static_cast<std::uint8_t>(first);
      answerNumber(command, static_cast<std::uint32_t>(first), 1);
      break;
    case kPurgeData:
      if (value.size() != 1 || first < 1 || first > 3) break;
      // The buffers are not held here, so the purge is passed to the caller in the event.
      event.purge = first;
      answerNumber(command, static_cast<std::uint32_t>(first), 1);
      break;
    default:  // notifications and flow control suspension are the server's to send; others unknown
      break;
  }
  return event;
}

}  // namespace kinexa::sim
