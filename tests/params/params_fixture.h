// Helpers of the parameter tests: a tool and a simulated drive through their read-out, the
// parameter commands the drive heard, and store rows written by hand.
#pragma once

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa::test {

// Identifies the drive and runs its read-out up to the cyclic poll.
inline bool readOut(LinkFixture& f, int maxTicks = 1000) {
  return f.identify() &&
         f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, maxTicks);
}

// The parameter reads and writes the drive heard, without the poll's live reads.
inline std::vector<std::string> parameterCommands(const sim::SimulatedDrive& drive) {
  std::vector<std::string> result;
  for (const std::string& text : drive.commandTexts())
    if (!text.empty() && std::string_view("efgh").find(text[0]) != std::string_view::npos)
      result.push_back(text);
  return result;
}

// The reads of one family as a drive of `model` hears them, from ranges such as
// "0-5 7-11 13": e with 1 digit (model 8: 2), g with 2 digits (model 8: 3).
inline std::vector<std::string> reads(int model, char letter, const std::string& ranges) {
  const int digits = (letter == 'e' ? 1 : 2) + (model == 8 ? 1 : 0);
  std::vector<std::string> result;
  std::istringstream in(ranges);
  std::string range;
  while (in >> range) {
    const auto dash = range.find('-');
    const int first = std::stoi(range.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
    for (int n = first; n <= last; ++n) {
      char text[16];
      std::snprintf(text, sizeof text, "%c%0*d", letter, digits, n);
      result.push_back(text);
    }
  }
  return result;
}

// The numbers of ranges such as "0-5 7-11 13".
inline std::vector<int> numbers(const std::string& ranges) {
  std::vector<int> result;
  for (const std::string& command : reads(1, 'g', ranges))
    result.push_back(std::stoi(command.substr(1)));
  return result;
}

// Puts `bytes` over the start of a row and zero bytes after them.
template <std::size_t N>
void setRow(std::array<char, N>& row, std::string_view bytes) {
  row.fill('\0');
  for (std::size_t i = 0; i < N && i < bytes.size(); ++i) row[i] = bytes[i];
}

template <std::size_t N>
std::string rowBytes(const std::array<char, N>& row) {
  return std::string(row.data(), N);
}

}  // namespace kinexa::test
