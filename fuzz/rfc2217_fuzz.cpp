// The telnet codec of network ports on any bytes from a server. The input is decoded three
// ways: whole, byte by byte, and in pieces whose lengths the input's own bytes give (each
// piece as long as its first byte says, empty reads between). Every way must give the same
// serial data, the same answers to the server and the same confirmed line, since a socket
// may split a server's bytes anywhere.
//
// The whole input is also read a second way, as telnet's rules put it with the whole buffer in
// view: outside a subnegotiation, IAC IAC is a data byte 0xFF, IAC with WILL, WONT, DO or
// DONT takes the next byte as its option, and IAC with any other byte is a command without
// one; IAC SB opens a subnegotiation that IAC SE ends, in which IAC IAC is a byte of it, and
// in which any other IAC ends it unfinished and starts a command read as outside one. The
// serial data, the answers and the option's acceptance must be those of that reading.
//
// Besides what the sanitizers catch, the target aborts when the ways differ, when the codec
// keeps more of an unfinished subnegotiation than its limit, when it gives more serial data
// than it was given bytes, when it answers anything but a refusal of an option it does not
// know (which a server cannot turn into a loop), or when the input's bytes escaped as telnet
// carries them do not come back as the same serial data with no answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/rfc2217.h"

namespace {

using namespace kinexa;
using namespace kinexa::rfc2217;

struct Decoded {
  Bytes data;
  Bytes reply;
  Confirmed confirmed;
  bool accepted = false;
  bool refused = false;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "rfc2217 codec: %s\n", what);
  std::abort();
}

// Feeds `bytes` in pieces; `pieceLength` says how long the piece at an offset is.
template <typename PieceLength>
Decoded decode(const std::uint8_t* bytes, std::size_t size, PieceLength pieceLength) {
  Client client;
  Decoded out;
  for (std::size_t at = 0; at < size;) {
    std::size_t length = pieceLength(at);
    if (length > size - at) length = size - at;
    client.receive(bytes + at, static_cast<int>(length), out.data, out.reply);
    if (client.heldBytes() > kMaxSubnegotiation)
      fail("keeps more of a subnegotiation than its limit");
    at += length;
  }
  out.confirmed = client.confirmed();
  out.accepted = client.comPortAccepted();
  out.refused = client.comPortRefused();
  return out;
}

// The reading described at the head of the file. An unfinished sequence at the end gives
// nothing.
Decoded readWhole(const std::uint8_t* bytes, std::size_t size) {
  Decoded out;
  std::size_t i = 0;
  while (i < size) {
    if (bytes[i] != kIac) {
      out.data.push_back(bytes[i++]);
      continue;
    }
    if (i + 1 >= size) break;
    const std::uint8_t verb = bytes[i + 1];
    if (verb == kIac) {
      out.data.push_back(kIac);
      i += 2;
    } else if (verb == kWill || verb == kWont || verb == kDo || verb == kDont) {
      if (i + 2 >= size) break;
      const std::uint8_t option = bytes[i + 2];
      if (option == kComPort && verb == kDo) out.accepted = true;
      if (option == kComPort && verb == kDont) out.refused = true;
      const bool offered = option == kBinary || option == kSuppressGoAhead || option == kComPort;
      if (!offered && verb == kDo) out.reply.insert(out.reply.end(), {kIac, kWont, option});
      if (!offered && verb == kWill) out.reply.insert(out.reply.end(), {kIac, kDont, option});
      i += 3;
    } else if (verb == kSb) {
      // To IAC SE past it, or to the IAC that breaks it off, read again as a command.
      std::size_t j = i + 2;
      while (j < size && !(bytes[j] == kIac && j + 1 < size && bytes[j + 1] != kIac)) {
        j += bytes[j] == kIac ? 2 : 1;
      }
      if (j >= size) break;
      i = bytes[j + 1] == kSe ? j + 2 : j;
    } else {
      i += 2;
    }
  }
  return out;
}

bool sameConfirmed(const Confirmed& a, const Confirmed& b) {
  return a.baudRate == b.baudRate && a.dataBits == b.dataBits && a.parity == b.parity &&
         a.otherParity == b.otherParity && a.stopBits == b.stopBits;
}

void expectSame(const Decoded& whole, const Decoded& other, const char* way) {
  if (other.data != whole.data || other.reply != whole.reply ||
      !sameConfirmed(other.confirmed, whole.confirmed) || other.accepted != whole.accepted ||
      other.refused != whole.refused) {
    std::fprintf(stderr, "decoded %s differs from whole\n", way);
    fail("the result depends on how the bytes were split");
  }
}

// Every answer is IAC WONT or IAC DONT of an option the greeting did not offer.
void expectOnlyRefusals(const Bytes& reply) {
  if (reply.size() % 3 != 0) fail("an answer that is no three-byte command");
  for (std::size_t i = 0; i < reply.size(); i += 3) {
    const std::uint8_t option = reply[i + 2];
    if (reply[i] != kIac || (reply[i + 1] != kWont && reply[i + 1] != kDont))
      fail("an answer that is no refusal");
    if (option == kBinary || option == kSuppressGoAhead || option == kComPort)
      fail("refuses an option the client offered");
  }
}

void expectSaneLine(const Confirmed& confirmed) {
  if (confirmed.baudRate && (*confirmed.baudRate < 0 || *confirmed.baudRate > 10'000'000))
    fail("confirms a rate no line has");
  if (confirmed.stopBits && *confirmed.stopBits != 0 && *confirmed.stopBits != 1 &&
      *confirmed.stopBits != 2)
    fail("confirms stop bits no line has");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const Decoded whole = decode(bytes, size, [size](std::size_t) { return size; });
  const Decoded single = decode(bytes, size, [](std::size_t) { return std::size_t{1}; });
  // A piece's first byte gives its length, 0 to 15; an empty read is passed as such and the
  // next piece is one byte, so that every input ends.
  bool lastEmpty = false;
  const Decoded pieces = decode(bytes, size, [&](std::size_t at) {
    std::size_t length = lastEmpty ? 1 : bytes[at] % 16;
    lastEmpty = length == 0;
    return length;
  });
  expectSame(whole, single, "byte by byte");
  expectSame(whole, pieces, "in pieces");
  const Decoded read = readWhole(bytes, size);
  if (whole.data != read.data) fail("serial data that telnet's rules do not give");
  if (whole.reply != read.reply) fail("answers that telnet's rules do not give");
  if (whole.accepted != read.accepted || whole.refused != read.refused)
    fail("the option's acceptance is not what the server said");

  if (whole.data.size() > size) fail("more serial data than bytes received");
  if (whole.reply.size() > size) fail("more answer than bytes received");
  expectOnlyRefusals(whole.reply);
  expectSaneLine(whole.confirmed);

  // Serial data escaped as telnet carries it comes back whole, with nothing to answer.
  const Bytes escaped = escapeData(bytes, static_cast<int>(size));
  const Decoded clean = decode(escaped.data(), escaped.size(),
                               [&](std::size_t at) { return std::size_t{1} + escaped[at] % 7; });
  if (clean.data != Bytes(bytes, bytes + size)) fail("escaped data does not come back");
  if (!clean.reply.empty() || clean.accepted || clean.refused || clean.confirmed.baudRate ||
      clean.confirmed.dataBits || clean.confirmed.parity || clean.confirmed.otherParity ||
      clean.confirmed.stopBits)
    fail("escaped data was taken for telnet commands");
  return 0;
}
