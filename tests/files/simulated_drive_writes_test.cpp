// The simulated drive's side of a file load: the upper-case writes are stored and
// acknowledged, values its lists do not have and rows of zero bytes are refused, and the
// mode commands change what its mode-flags read reports.
#include <gtest/gtest.h>

#include "sim/simulated_drive.h"

namespace kinexa::test {
namespace {

std::string send(sim::SimulatedDrive& drive, const std::string& bytes) {
  std::string reply;
  for (char c : bytes) reply += drive.receive(static_cast<std::uint8_t>(c), 0);
  return reply;
}

TEST(SimulatedDriveFileWrites, WritesAreStoredOrRefused) {
  const struct {
    int model;
    std::string command;
    bool taken;
    std::string read;  // the read after it and the value it reports
    std::string value;
  } cases[] = {
      {1, "F3+0004711", true, "e3", "+0004711"},
      {1, "H0300123", true, "g03", "00123"},
      {1, "H2500002", true, "g25", "00002"},
      {1, "H2500009", false, "g25", "00000"},  // a list of three items
      {1, std::string("H03\0\0\0\0\0", 8), false, "g03", "00050"},
      {1, std::string("F4\0\0\0\0\0\0\0\0", 10), false, "e4", "+0000100"},
      {4, std::string("H14\0\0\0\0\0", 8), false, "g14", "?ERR"},  // no such parameter
      {8, "F16+0000042", true, "e16", "+0000042"},
      {8, "H16000003", true, "g160", "00003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    sim::SimulatedDrive drive(c.model);
    const std::string reply = send(drive, c.command);
    EXPECT_EQ(reply == "OK", c.taken) << reply;
    if (!c.taken) {
      EXPECT_EQ(reply.substr(0, 1), "?");
    }
    EXPECT_EQ(send(drive, c.read).substr(0, c.value.size()), c.value);
    EXPECT_EQ(drive.commandTexts().front(), c.command);
  }
}

TEST(SimulatedDriveFileWrites, ModeCommandsChangeTheModeFlagsRead) {
  sim::SimulatedDrive drive(1);
  for (const char* command : {"T1", "L1", "X1"}) EXPECT_EQ(send(drive, command), "OK");
  EXPECT_EQ(send(drive, "q"), "MF13\r\n");
  for (const char* command : {"T0", "L2", "X0"}) EXPECT_EQ(send(drive, command), "OK");
  EXPECT_EQ(send(drive, "q"), "MF04\r\n");
  sim::SimulatedDrive shortReplies(6);
  EXPECT_EQ(send(shortReplies, "X1"), "OK");
  EXPECT_EQ(send(shortReplies, "q"), "10\r\n");
}

}  // namespace
}  // namespace kinexa::test
