// The system's device on network ports, against small servers on loopback written here over
// the same socket layer (platform/sockets.h), so the cases run on every system.
#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/logging_serial.h"
#include "platform/network_port.h"
#include "platform/rfc2217.h"
#include "platform/sockets.h"
#include "platform/status_checks.h"
#include "platform/system_serial.h"

namespace kinexa::rfc2217 {
namespace {

constexpr std::uint8_t I = kIac;

// A listening socket on a free loopback port; `serve` runs on the first client in a thread.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(SocketHandle)> serve) {
    std::string bound;
    if (const Status listening = listenTcp("127.0.0.1", 0, listener_, bound); !listening.ok()) {
      ADD_FAILURE() << "no loopback socket: " << listening.text;
      return;
    }
    port_ = std::stoi(bound.substr(bound.rfind(':') + 1));
    thread_ = std::thread([this, serve] {
      bool ready = false;
      if (waitReadable(&listener_, &ready, 1, 10000) <= 0) return;
      std::string peer;
      const SocketHandle client = acceptTcp(listener_, peer);
      if (client == kNoSocket) return;
      serve(client);
      closeSocket(client);
    });
  }
  ~LoopbackServer() {
    join();
    closeSocket(listener_);
  }
  // Waits until the server is done with its client, so that what it heard may be read.
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::string url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  SocketHandle listener_ = kNoSocket;
  int port_ = 0;
  std::thread thread_;
};

// Reads what arrives within `ms`, appended to `into`; false once the client closed.
bool receive(SocketHandle socket, Bytes& into, int ms) {
  bool ready = false;
  if (waitReadable(&socket, &ready, 1, ms) <= 0) return true;
  std::uint8_t buffer[1024];
  int got = 0;
  if (!receiveSome(socket, buffer, sizeof buffer, got).ok()) return false;
  into.insert(into.end(), buffer, buffer + got);
  return true;
}

void send(SocketHandle socket, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    int put = 0;
    const Status sent =
        sendSome(socket, bytes.data() + done, static_cast<int>(bytes.size() - done), put);
    if (!sent.ok() || (put == 0 && waitWritable(socket, 1000) <= 0)) return;
    done += static_cast<std::size_t>(put);
  }
}

// The processor time this process has used, in milliseconds.
double processCpuMs() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
#else
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  return cpu.tv_sec * 1e3 + cpu.tv_nsec / 1e6;
#endif
}

// A telnet server with the COM-PORT-OPTION: it accepts the option and answers every command
// with `confirm` (by default its value as asked); everything it received lands in `heard`.
struct ComPortServer {
  std::function<Bytes(std::uint8_t code, const Bytes& value)> confirm =
      [](std::uint8_t, const Bytes& value) { return value; };
  Bytes heard;
  std::vector<Bytes> commands;  // code and value of each COM-PORT command
  Bytes afterSetUp;             // sent once the baud rate was confirmed
  std::function<void(SocketHandle, std::uint8_t code)> afterAnswer = [](SocketHandle,
                                                                        std::uint8_t) {};
  std::atomic<bool> done{false};

  void serve(SocketHandle fd) {
    std::size_t at = 0;
    while (!done && receive(fd, heard, 50)) {
      while (at + 2 < heard.size()) {
        if (heard[at] != I) {
          ++at;
          continue;
        }
        if (heard[at + 1] == I) {
          at += 2;
          continue;
        }
        if (heard[at + 1] == kWill && heard[at + 2] == kComPort) send(fd, {I, kDo, kComPort});
        if (heard[at + 1] != kSb) {
          at += 3;
          continue;
        }
        const auto end = std::search_n(heard.begin() + static_cast<long>(at), heard.end(), 1, kSe);
        if (end == heard.end()) break;
        Bytes body(heard.begin() + static_cast<long>(at) + 3, end - 1);  // code, value
        at = static_cast<std::size_t>(end - heard.begin()) + 1;
        commands.push_back(body);
        const Bytes value = confirm(body[0], Bytes(body.begin() + 1, body.end()));
        Bytes answer = {I, kSb, kComPort, static_cast<std::uint8_t>(body[0] + kServerOffset)};
        answer.insert(answer.end(), value.begin(), value.end());
        answer.insert(answer.end(), {I, kSe});
        send(fd, answer);
        if (body[0] == kSetBaudRate && !afterSetUp.empty()) send(fd, afterSetUp);
        afterAnswer(fd, body[0]);
      }
    }
  }
};

// Opens as the search does, one call a tick while the open is unfinished (Connecting), for
// at most `givingUpMs`; `longestCallUs` gets the longest single call.
Status openAsTheSearch(SerialDevice& device, const std::string& path, const LineSettings& line,
                       std::int64_t* longestCallUs = nullptr, int givingUpMs = 10000) {
  RealClock clock;
  const std::int64_t endUs = clock.nowUs() + givingUpMs * 1000LL;
  for (;;) {
    const std::int64_t startUs = clock.nowUs();
    Status result = device.open(path, line);
    if (longestCallUs) *longestCallUs = std::max(*longestCallUs, clock.nowUs() - startUs);
    if (result.code != StatusCode::Connecting || clock.nowUs() >= endUs) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool holds(const Bytes& heard, const Bytes& part) {
  return std::search(heard.begin(), heard.end(), part.begin(), part.end()) != heard.end();
}

TEST(NetworkSerial, SetsTheLineAndCarriesDataAndControlThroughTelnet) {
  ComPortServer server;
  // A notice and a reply holding 0xFF, doubled on the wire, arrive right after the set-up.
  server.afterSetUp = {I, kSb, kComPort, 107, 0x10, I, kSe, I, kDo, 24};
  LoopbackServer loopback([&](SocketHandle fd) { server.serve(fd); });
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  ASSERT_TRUE(isOk(openAsTheSearch(*device, loopback.url("rfc2217"), {57600, Parity::Even, 7, 1})));
  EXPECT_EQ(device->lineNote(), "the server confirmed 57600 7E1");

  const Bytes command = {0x02, 0xFF, 0x41, 0x03};
  ASSERT_EQ(device->write(command.data(), 4), 4);
  device->setDtr(true);
  device->setRts(false);
  device->discardOutput();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.done = true;
  loopback.join();
  EXPECT_TRUE(holds(server.heard, {0x02, I, I, 0x41, 0x03})) << "0xFF doubled on the way out";
  EXPECT_TRUE(holds(server.heard, {I, kSb, kComPort, kSetControl, kDtrOn, I, kSe}));
  EXPECT_TRUE(holds(server.heard, {I, kSb, kComPort, kSetControl, kRtsOff, I, kSe}));
  EXPECT_TRUE(holds(server.heard, {I, kSb, kComPort, kPurgeData, kPurgeTransmit, I, kSe}));
  // The unknown option the server asked for was refused.
  EXPECT_TRUE(holds(server.heard, {I, kWont, 24}));
  // Asked: 57600 7E1, as four commands, before anything else of the line.
  ASSERT_GE(server.commands.size(), 4u);
  EXPECT_EQ(server.commands[0], (Bytes{kSetBaudRate, 0, 0, 0xE1, 0x00}));
  EXPECT_EQ(server.commands[1], (Bytes{kSetDataSize, 7}));
  EXPECT_EQ(server.commands[2], (Bytes{kSetParity, 3}));
  EXPECT_EQ(server.commands[3], (Bytes{kSetStopSize, 1}));
  device->close();
}

TEST(NetworkSerial, ReadsServerBytesUnescapedAndWaitsWithoutSpinning) {
  ComPortServer server;
  LoopbackServer loopback([&](SocketHandle fd) {
    std::thread sender([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      send(fd, {0x06, I, I, 0x07});
    });
    server.serve(fd);
    sender.join();
  });
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  ASSERT_TRUE(isOk(openAsTheSearch(*device, loopback.url("rfc2217"), {9600, Parity::None, 8, 1})));
  const double cpuBeforeMs = processCpuMs();
  ASSERT_TRUE(device->waitForBytes(3, 5000));
  const double cpuMs = processCpuMs() - cpuBeforeMs;
  EXPECT_LT(cpuMs, 100) << "the wait of about 0.4 s spun";
  std::uint8_t got[8] = {};
  ASSERT_EQ(device->read(got, 8), 3);
  EXPECT_EQ(Bytes(got, got + 3), (Bytes{0x06, 0xFF, 0x07}));
  server.done = true;
  device->close();
}

TEST(NetworkSerial, AReplySentBehindAPurgeConfirmationIsNotHeldBack) {
  // A server without TCP_NODELAY (as ser2net) confirms the purge before each command and the
  // drive's reply follows in a second segment: without quick acknowledgements that segment
  // waits for the client's delayed ACK, 40 ms on every exchange.
  ComPortServer server;
  server.afterAnswer = [](int fd, std::uint8_t code) {
    if (code != kPurgeData) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    send(fd, {'o', 'k'});
  };
  LoopbackServer loopback([&](SocketHandle fd) { server.serve(fd); });
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  ASSERT_TRUE(isOk(openAsTheSearch(*device, loopback.url("rfc2217"), {57600, Parity::None, 8, 1})));
  std::vector<std::int64_t> roundTripsUs;
  for (int i = 0; i < 21; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device->discardInput();
    const std::int64_t startUs = clock.nowUs();
    ASSERT_TRUE(device->waitForBytes(2, 5000));
    roundTripsUs.push_back(clock.nowUs() - startUs);
    std::uint8_t got[8];
    device->read(got, sizeof got);
  }
  std::sort(roundTripsUs.begin(), roundTripsUs.end());
  EXPECT_LT(roundTripsUs[roundTripsUs.size() / 2], 25'000) << "median round trip";
  server.done = true;
  device->close();
}

TEST(NetworkSerial, RawTcpPassesBytesAsTheyAreAndTellsTheLineIsTheServers) {
  Bytes heard;
  LoopbackServer loopback([&](SocketHandle fd) {
    send(fd, {0xFF, 0x01});
    while (heard.size() < 3 && receive(fd, heard, 2000)) {
    }
  });
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  ASSERT_TRUE(isOk(openAsTheSearch(*device, loopback.url("tcp"), {57600, Parity::None, 8, 1})));
  EXPECT_EQ(device->lineNote(), kinexa::kRawTcpLineText);
  const Bytes command = {0x02, 0xFF, 0x03};
  ASSERT_EQ(device->write(command.data(), 3), 3);
  ASSERT_TRUE(device->waitForBytes(2, 5000));
  std::uint8_t got[4] = {};
  ASSERT_EQ(device->read(got, 4), 2);
  EXPECT_EQ(Bytes(got, got + 2), (Bytes{0xFF, 0x01}));
  // The server closes after the command: a read then fails and says why.
  EXPECT_FALSE(device->waitForBytes(1, 300));
  EXPECT_EQ(device->read(got, 4), -1);
  EXPECT_NE(device->lastError().find("closed the connection"), std::string::npos)
      << device->lastError();
  device->close();
  loopback.join();
  EXPECT_EQ(heard, command);
}

// Sends bytes without end, as fast as the connection takes them, until `stop`.
void flood(SocketHandle fd, const std::atomic<bool>& stop) {
  const Bytes chunk(8192, 'x');
  while (!stop) {
    int put = 0;
    if (!sendSome(fd, chunk.data(), static_cast<int>(chunk.size()), put).ok()) return;
    if (put == 0) waitWritable(fd, 50);
  }
}

TEST(NetworkSerial, AServerThatFloodsTheLineNeitherHoldsAWaitNorFillsTheMemory) {
  for (const char* scheme : {"rfc2217", "tcp"}) {
    SCOPED_TRACE(scheme);
    std::atomic<bool> stop{false};
    ComPortServer server;
    // The line is set up as asked; after the purges the server streams at loopback speed.
    server.afterAnswer = [&](SocketHandle fd, std::uint8_t code) {
      if (code == kPurgeData && server.commands.back().back() == kPurgeTransmit) flood(fd, stop);
    };
    LoopbackServer loopback([&](SocketHandle fd) {
      if (std::string(scheme) == "tcp")
        flood(fd, stop);
      else
        server.serve(fd);
    });
    RealClock clock;
    auto device = makeSystemSerialDevice(clock);
    ASSERT_TRUE(isOk(openAsTheSearch(*device, loopback.url(scheme), {9600, Parity::None, 8, 1})));
    for (int round = 0; round < 3; ++round) {
      const std::int64_t startUs = clock.nowUs();
      EXPECT_FALSE(device->waitForBytes(1 << 24, 300)) << "16 MiB kept";
      EXPECT_LT(clock.nowUs() - startUs, 800'000) << "the wait ended long after its deadline";
      const std::int64_t countStartUs = clock.nowUs();
      const int queued = device->queuedCount();
      EXPECT_LT(clock.nowUs() - countStartUs, 100'000) << "counting the bytes took long";
      // A drive's reply is a few hundred bytes: keeping more than 64 KiB helps nobody.
      EXPECT_GT(queued, 0);
      EXPECT_LE(queued, 65536);
    }
    std::uint8_t got[256];
    EXPECT_GT(device->read(got, sizeof got), 0);
    stop = true;
    server.done = true;
    device->close();
  }
}

TEST(NetworkSerial, AServerThatStopsReadingEndsTheLinkWithinATickOfItsBufferFilling) {
  std::atomic<bool> stop{false};
  LoopbackServer loopback([&](SocketHandle) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  ASSERT_TRUE(isOk(openAsTheSearch(*device, loopback.url("tcp"), {9600, Parity::None, 8, 1})));
  const Bytes chunk(64 * 1024, 'x');
  std::int64_t longestUs = 0;
  int result = 0;
  for (int i = 0; i < 2000 && result >= 0; ++i) {
    const std::int64_t startUs = clock.nowUs();
    result = device->write(chunk.data(), static_cast<int>(chunk.size()));
    longestUs = std::max(longestUs, clock.nowUs() - startUs);
  }
  EXPECT_EQ(result, -1);
  EXPECT_LT(longestUs, 250'000);
  EXPECT_NE(device->lastError().find("takes no more data"), std::string::npos)
      << device->lastError();
  stop = true;
  device->close();
}

TEST(NetworkSerial, FailedOpensSayWhy) {
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  const LineSettings line{57600, Parity::None, 8, 1};
  {
    // A server that runs the line at another rate than asked: that rate fails, as on an adapter.
    ComPortServer server;
    server.confirm = [](std::uint8_t code, const Bytes& value) {
      return code == kSetBaudRate ? Bytes{0, 0, 0x25, 0x80} : value;
    };
    LoopbackServer loopback([&](SocketHandle fd) { server.serve(fd); });
    const Status refused = openAsTheSearch(*device, loopback.url("rfc2217"), line);
    EXPECT_EQ(refused.code, StatusCode::LineRefused);
    EXPECT_EQ(refused.text, "the server refused 57600 baud: the line runs at 9600 baud");
    EXPECT_FALSE(device->isOpen());
    server.done = true;
  }
  {
    // A server busy with another client says so and hangs up.
    LoopbackServer loopback([](SocketHandle fd) {
      send(fd, {'P', 'o', 'r', 't', ' ', 'i', 'n', ' ', 'u', 's', 'e', '\r', '\n'});
    });
    const Status busy = openAsTheSearch(*device, loopback.url("rfc2217"), line);
    EXPECT_EQ(busy.code, StatusCode::Closed);
    EXPECT_NE(busy.text.find("closed the connection: \"Port in use\""), std::string::npos)
        << busy.text;
  }
  {
    // A server without the option.
    LoopbackServer loopback([](SocketHandle fd) {
      Bytes heard;
      send(fd, {I, kDont, kComPort});
      receive(fd, heard, 1000);
    });
    const Status withoutOption = openAsTheSearch(*device, loopback.url("rfc2217"), line);
    EXPECT_EQ(withoutOption.code, StatusCode::LineRefused);
    EXPECT_NE(withoutOption.text.find("try tcp://"), std::string::npos) << withoutOption.text;
  }
  {
    // Nobody listens on a port bound and given back.
    SocketHandle given = kNoSocket;
    std::string bound;
    ASSERT_TRUE(listenTcp("127.0.0.1", 0, given, bound).ok());
    closeSocket(given);
    const Status nobody = openAsTheSearch(*device, "rfc2217://" + bound, line);
    EXPECT_EQ(nobody.code, StatusCode::Refused);
    EXPECT_NE(nobody.text.find("was refused"), std::string::npos) << nobody.text;
  }
  const Status unknown = openAsTheSearch(*device, "tcp://no-such-host.invalid:4001", line);
  EXPECT_EQ(unknown.code, StatusCode::HostNotFound);
  EXPECT_NE(unknown.text.find("cannot find the host \"no-such-host.invalid\""), std::string::npos)
      << unknown.text;
  const Status badPort = openAsTheSearch(*device, "tcp://host:99999", line);
  EXPECT_EQ(badPort.code, StatusCode::BadAddress);
  EXPECT_NE(badPort.text.find("from 1 to 65535"), std::string::npos) << badPort.text;
}

// A resolver stand-in that answers only when the test lets it (or after 30 s), then with
// `answer`.
struct HeldResolver {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  TcpResolver resolver(TcpResolver answer) const {
    return [gate = gate, answer](const std::string& host, int port,
                                 std::vector<SocketAddress>& found) {
      std::unique_lock lock(gate->mutex);
      gate->opened.wait_for(lock, std::chrono::seconds(30), [&] { return gate->open; });
      return answer(host, port, found);
    };
  }
  void release() const {
    const std::lock_guard lock(gate->mutex);
    gate->open = true;
    gate->opened.notify_all();
  }
};

Status noSuchHost(const std::string&, int, std::vector<SocketAddress>&) {
  return failed("Name or service not known", StatusCode::HostNotFound);
}

TEST(NetworkSerial, NoOpenWaitsLongerThanATickAndEachStepEndsByItsTimeOut) {
  // A tick's budget, with room for a loaded machine.
  constexpr std::int64_t kTickUs = 250'000;
  const LineSettings line{9600, Parity::None, 8, 1};
  RealClock clock;
  {
    // An unfinished open says what it waits for, and a close gives it up at once.
    HeldResolver held;
    auto device = makeNetworkSerialDevice(clock, held.resolver(noSuchHost));
    const Status unfinished = device->open("tcp://slow-resolver.test:4001", line);
    EXPECT_EQ(unfinished.code, StatusCode::Connecting);
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(unfinished.text, "still looking for the host \"slow-resolver.test\"");
    const std::int64_t startUs = clock.nowUs();
    device->close();
    EXPECT_LT(clock.nowUs() - startUs, kTickUs);
    held.release();
  }
  // Each stall opened as the search does, side by side; every open returns within its tick
  // and the last one says which step ran out of time.
  std::atomic<bool> stop{false};
  const auto server = [&](bool greets) {
    return [&stop, greets](SocketHandle fd) {
      if (greets) send(fd, {I, kDo, kComPort});
      Bytes heard;
      while (!stop && receive(fd, heard, 50)) {
      }
    };
  };
  LoopbackServer silent(server(false));
  LoopbackServer greetsOnly(server(true));
  HeldResolver held;
  struct Stall {
    const char* what;
    std::unique_ptr<SerialDevice> device;
    std::string path;
    double expectedUs;
    const char* says;
    Status result{};
    std::int64_t longestUs = 0;
    std::int64_t tookUs = 0;
  };
  Stall stalls[] = {
      {"a resolver that never answers", makeNetworkSerialDevice(clock, held.resolver(noSuchHost)),
       "rfc2217://silent-resolver.test:4001", 3e6, "no answer from the name resolver within 3 s"},
      {"a server that says nothing", makeSystemSerialDevice(clock), silent.url("rfc2217"), 2e6,
       "did not finish setting up the line within 2 s"},
      {"a server that never confirms the line", makeSystemSerialDevice(clock),
       greetsOnly.url("rfc2217"), 2e6, "did not finish setting up the line within 2 s"},
  };
  std::vector<std::thread> searches;
  for (Stall& stall : stalls) {
    searches.emplace_back([&stall, &line] {
      RealClock own;
      const std::int64_t startUs = own.nowUs();
      stall.result = openAsTheSearch(*stall.device, stall.path, line, &stall.longestUs);
      stall.tookUs = own.nowUs() - startUs;
    });
  }
  for (std::thread& search : searches) search.join();
  for (const Stall& stall : stalls) {
    SCOPED_TRACE(stall.what);
    EXPECT_EQ(stall.result.code, StatusCode::TimedOut);
    EXPECT_LT(stall.longestUs, kTickUs);
    EXPECT_NEAR(static_cast<double>(stall.tookUs), stall.expectedUs, 0.5e6);
    EXPECT_NE(stall.result.text.find(stall.says), std::string::npos) << stall.result.text;
  }
  stop = true;
  held.release();
}

TEST(NetworkSerial, AnOpenGoesOnAcrossCallsAndSetsTheLineTheLatestOpenAsked) {
  // The host is found late and every command is confirmed late (60 ms each, four to a line),
  // so the open spans several calls while the search moves on to other rates.
  ComPortServer server;
  server.confirm = [](std::uint8_t, const Bytes& value) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return value;
  };
  LoopbackServer loopback([&](SocketHandle fd) { server.serve(fd); });
  const std::string url = loopback.url("rfc2217");
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  HeldResolver held;
  RealClock clock;
  auto device = makeNetworkSerialDevice(
      clock, held.resolver([](const std::string&, int p, std::vector<SocketAddress>& found) {
        return resolveTcp("127.0.0.1", p, found);
      }));
  const std::string path = "rfc2217://late-resolver.test:" + std::to_string(port);
  EXPECT_EQ(device->open(path, {9600, Parity::None, 8, 1}).code, StatusCode::Connecting);
  held.release();
  EXPECT_EQ(device->open(path, {9600, Parity::None, 8, 1}).code, StatusCode::Connecting)
      << "the line's set-up takes 240 ms";
  std::int64_t longestUs = 0;
  EXPECT_TRUE(isOk(openAsTheSearch(*device, path, {19200, Parity::None, 8, 1}, &longestUs)));
  EXPECT_LT(longestUs, 250'000);
  EXPECT_TRUE(device->isOpen());
  EXPECT_EQ(device->lineNote(), "the server confirmed 19200 8N1");
  server.done = true;
  device->close();
  loopback.join();
  // Both set-ups went out whole, the later one last.
  std::vector<Bytes> rates;
  for (const Bytes& command : server.commands)
    if (command[0] == kSetBaudRate) rates.push_back(command);
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0], (Bytes{kSetBaudRate, 0, 0, 0x25, 0x80}));
  EXPECT_EQ(rates[1], (Bytes{kSetBaudRate, 0, 0, 0x4B, 0x00}));
}

}  // namespace
}  // namespace kinexa::rfc2217
