// Many links in one process: the core keeps no state outside its aggregate, so eight tools,
// each with its own drive, clock and window model on a thread of its own, hear exactly what
// each would hear alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa::test {
namespace {

struct Axis {
  int model;
  int baud;
};
constexpr Axis kAxes[] = {{1, 9600},   {2, 19200}, {3, 38400}, {4, 57600},
                          {5, 115200}, {6, 9600},  {7, 38400}, {8, 57600}};

// Every command the drive heard, with its time and rate, once identified, read out and
// polled a while.
std::vector<std::string> wireLog(const Axis& axis) {
  LinkFixture f(axis.model, axis.baud);
  std::vector<std::string> log;
  if (!f.settle()) return {"never settled"};
  f.tickUntil([] { return false; }, 60);
  for (const sim::CommandRecord& record : f.drive.commandLog())
    log.push_back(std::to_string(record.timeMs) + " " + std::to_string(record.baudRate) + " " +
                  record.text);
  return log;
}

TEST(ParallelLinks, EightLinksSideBySideHearWhatEachAloneWouldHear) {
  std::vector<std::vector<std::string>> alone;
  for (const Axis& axis : kAxes) alone.push_back(wireLog(axis));

  std::vector<std::vector<std::string>> together(std::size(kAxes));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(kAxes); ++i)
    threads.emplace_back([&, i] { together[i] = wireLog(kAxes[i]); });
  for (std::thread& thread : threads) thread.join();

  for (std::size_t i = 0; i < std::size(kAxes); ++i) {
    SCOPED_TRACE("model " + std::to_string(kAxes[i].model) + " at " +
                 std::to_string(kAxes[i].baud));
    EXPECT_GT(alone[i].size(), 40u);
    EXPECT_EQ(together[i], alone[i]);
  }
}

}  // namespace
}  // namespace kinexa::test
