// The command line of kinexa-drive-sim: the drive, its bus, its fault and its log.
#include "sim/drive_sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinexa::sim {
namespace {

// Each row starts from fresh options, so the columns a command line does not mention show the
// defaults: 9600 baud, no bus, no fault, count 0 and empty strings. The rows also pin down
// precedence. A bus given with --bus wins over the one in the drive name, so QM18/EIP with --bus
// EPN ends as EPN, and a later --fault replaces an earlier one, so silent followed by
// disconnect-after=4 leaves Disconnect with 4. Lower-case epn is stored as EPN.
TEST(DriveSimArguments, ReadsTheDriveItsBusFaultAndLog) {
  const struct {
    std::vector<std::string> args;
    int model;
    int baud;
    const char* bus;
    Fault fault;
    // Holds the number after the equals sign, as in slow=250. The error-for fault carries a drive
    // command there instead, so its count stays 0 and g3 lands in the command column.
    int count;
    const char* command;
    const char* log;
  } cases[] = {
      {{"QM11"}, 1, 9600, "", Fault::None, 0, "", ""},
      {{"QM18@57600", "--bus", "EIP"}, 8, 57600, "EIP", Fault::None, 0, "", ""},
      {{"QM18", "--bus", "epn"}, 8, 9600, "EPN", Fault::None, 0, "", ""},
      {{"QM18@57600/EIP"}, 8, 57600, "EIP", Fault::None, 0, "", ""},
      {{"QM18/EIP", "--bus", "EPN"}, 8, 9600, "EPN", Fault::None, 0, "", ""},
      {{"QM18", "--fault", "slow=250", "--bus", "EIP", "--log", "/tmp/drive.log"},
       8,
       9600,
       "EIP",
       Fault::SlowReplies,
       250,
       "",
       "/tmp/drive.log"},
      {{"QM12", "--fault", "error-for=g3"}, 2, 9600, "", Fault::ErrorReplyFor, 0, "g3", ""},
      {{"QM12", "--fault", "silent", "--fault", "disconnect-after=4"},
       2,
       9600,
       "",
       Fault::Disconnect,
       4,
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DriveSimOptions options;
    std::string error;
    // An assertion rather than an expectation: after a failed parse the fields below would mean
    // nothing. It ends the whole test, so later rows do not run.
    ASSERT_TRUE(parseDriveSimArguments(c.args, options, error)) << error;
    EXPECT_EQ(options.drive.modelCode, c.model);
    EXPECT_EQ(options.drive.baudRate, c.baud);
    EXPECT_EQ(options.drive.busType, c.bus);
    EXPECT_EQ(options.fault, c.fault);
    EXPECT_EQ(options.faultCount, c.count);
    EXPECT_EQ(options.faultCommand, c.command);
    EXPECT_EQ(options.logPath, c.log);
  }
}

// An option with its value missing, empty or given twice is reported in the same words,
// "unexpected" and the option's name. A value that is present but unusable gets a message of its
// own.
TEST(DriveSimArguments, RefusesWhatItCannotFollowAndSaysWhy) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "name the drive, e.g. QM11 or QM18@57600"},
      {{"QM19"}, "unknown drive QM19: MODEL[@BAUD][/BUS], e.g. QM11, QM18@57600/EIP"},
      {{"QM11/EIP"}, "unknown drive QM11/EIP: MODEL[@BAUD][/BUS], e.g. QM11, QM18@57600/EIP"},
      {{"QM11", "--bus", "EIP"}, "--bus takes EIP or EPN, on a QM18 only"},
      {{"QM18", "--bus", "CANopen"}, "--bus takes EIP or EPN, on a QM18 only"},
      {{"QM18", "--bus"}, "unexpected --bus"},
      {{"QM18", "--fault", "wobbly"}, "unknown fault wobbly"},
      {{"QM18", "--fault", "slow=fast"}, "unknown fault slow=fast"},
      {{"QM18", "--log", ""}, "unexpected --log"},
      {{"QM18", "--log", "a", "--log", "b"}, "unexpected --log"},
      {{"QM18", "EIP"}, "unexpected EIP"},
      {{"QM18", "--listen"}, "unexpected --listen"},
      {{"QM18", "--listen", "1", "--listen", "2"}, "unexpected --listen"},
      {{"QM18", "--listen", "65536"},
       "--listen takes [ADDR:]PORT, e.g. 5000 or 0.0.0.0:5000, not 65536"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DriveSimOptions options;
    std::string error;
    EXPECT_FALSE(parseDriveSimArguments(c.args, options, error));
    // The whole text is compared, so a reworded message has to be changed here as well.
    EXPECT_EQ(error, c.error);
  }
}

TEST(DriveSimArguments, ListensOnLoopbackUnlessAnAddressIsGiven) {
  DriveSimOptions options;
  std::string error;
  ASSERT_TRUE(parseDriveSimArguments({"QM11"}, options, error));
  EXPECT_FALSE(options.listen);
  // The same options object is parsed into again, now with a bare port, which has to leave the
  // loopback address in place.
  ASSERT_TRUE(parseDriveSimArguments({"QM11", "--listen", "5000"}, options, error)) << error;
  EXPECT_TRUE(options.listen);
  EXPECT_EQ(options.listenAddress, "127.0.0.1");
  EXPECT_EQ(options.listenPort, 5000);

  // Ports run from 0 to 65535. The text is judged as well as the value: 000005000 is refused
  // although it would read as 5000.
  const struct {
    const char* text;
    bool ok;
    const char* address;
    int port;
  } cases[] = {
      {"0", true, "default", 0},
      {"65535", true, "default", 65535},
      {"0.0.0.0:5000", true, "0.0.0.0", 5000},
      {"localhost:0", true, "localhost", 0},
      {"[::1]:2217", true, "::1", 2217},
      {"[::]:0", true, "::", 0},
      {"", false, "", 0},
      {":5000", false, "", 0},
      {"host:", false, "", 0},
      {"::1:5000", false, "", 0},  // an IPv6 address needs its brackets
      {"[::1]5000", false, "", 0},
      {"[]:5000", false, "", 0},
      {"[::1", false, "", 0},
      {"70000", false, "", 0},
      {"000005000", false, "", 0},
      {"-1", false, "", 0},
      {"50a", false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both start values are markers. A bare port must leave the address as "default", and -1 is no
    // valid port, so a success that forgot to store port 0 would show.
    std::string address = "default";
    int port = -1;
    EXPECT_EQ(parseListenEndpoint(c.text, address, port), c.ok);
    // Nothing is promised here about the outputs after a refusal, so the address and port in those
    // rows are fillers.
    if (!c.ok) continue;
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(port, c.port);
  }
}

}  // namespace
}  // namespace kinexa::sim
