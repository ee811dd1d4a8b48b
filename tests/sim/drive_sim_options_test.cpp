// The command line of kinexa-drive-sim: the drive, its bus, its fault and its log.
#include "sim/drive_sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinexa::sim {
namespace {

TEST(DriveSimArguments, ReadsTheDriveItsBusFaultAndLog) {
  const struct {
    std::vector<std::string> args;
    int model;
    int baud;
    const char* bus;
    Fault fault;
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    DriveSimOptions options;
    std::string error;
    EXPECT_FALSE(parseDriveSimArguments(c.args, options, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace kinexa::sim
