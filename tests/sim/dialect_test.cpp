// The simulated drive's dialects: every reply keeps its length and the characters the drive
// command set names keep their kind, in every dialect and model; what the command set leaves
// to the drive comes out as the dialect says; and kinexa-drive-sim takes a dialect by name.
#include "sim/dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/drive_sim_options.h"
#include "sim/simulated_drive.h"

namespace kinexa::sim {
namespace {

std::string send(SimulatedDrive& drive, const std::string& command) {
  std::string reply;
  for (char c : command) reply += drive.receive(static_cast<std::uint8_t>(c), 0);
  return reply;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool digitsAt(const std::string& s, std::size_t from, std::size_t count) {
  if (s.size() < from + count) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!isDigit(s[i])) return false;
  return true;
}
bool hexAt(const std::string& s, std::size_t from, std::size_t count) {
  if (s.size() < from + count) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (!isHex(s[i])) return false;
  return true;
}
// Blanks, an optional sign, then digits to the field's end, with at least one digit.
bool decimalAt(const std::string& s, std::size_t width) {
  if (s.size() < width) return false;
  std::size_t i = 0;
  while (i < width && s[i] == ' ') ++i;
  if (i < width && (s[i] == '+' || s[i] == '-')) ++i;
  return i < width && digitsAt(s, i, width - i);
}

bool longReplies(int model) {
  return model != 2 && model != 6 && model != 7;
}

// The reads of a model that its whole round sends, with what the command set names in each.
struct Read {
  std::string command;
  std::size_t length;
  bool (*fits)(const std::string&);
};

std::vector<Read> readsOf(int model) {
  const bool m8 = model == 8;
  const bool lng = longReplies(model);
  std::vector<Read> reads = {
      {m8 ? "e03" : "e3", 10,
       [](const std::string& r) { return (r[0] == '+' || r[0] == '-') && digitsAt(r, 1, 7); }},
      {m8 ? "g000" : "g00", 7, [](const std::string& r) { return digitsAt(r, 0, 5); }},
      {"z", 10, [](const std::string& r) { return decimalAt(r, 8); }},
  };
  if (lng) {
    reads.push_back({"r", 8, [](const std::string& r) { return hexAt(r, 2, 4); }});
    reads.push_back({"q", 6, [](const std::string& r) { return hexAt(r, 2, 2); }});
    reads.push_back({"v", 7, [](const std::string& r) { return decimalAt(r, 5); }});
  } else {
    reads.push_back({"r", 6, [](const std::string& r) { return hexAt(r, 0, 4); }});
    reads.push_back({"q", 4, [](const std::string& r) { return hexAt(r, 0, 2); }});
    reads.push_back({"v", 6, [](const std::string& r) { return decimalAt(r, 4); }});
  }
  if (model == 2 || model == 7) {
    reads.push_back({"j1", 12, [](const std::string&) { return true; }});
  } else {
    reads.push_back({"j01", 6, [](const std::string& r) { return hexAt(r, 2, 2); }});
  }
  if (model == 7) {
    for (const char* g : {"g19", "g20", "g22"})
      reads.push_back({g, 7, [](const std::string& r) { return decimalAt(r, 5); }});
    reads.push_back({"g21", 7, [](const std::string& r) { return digitsAt(r, 0, 5); }});
    reads.push_back({"b24", 10, [](const std::string& r) { return decimalAt(r, 8); }});
  } else if (model == 6) {
    reads.push_back({"b16", 10, [](const std::string& r) { return decimalAt(r, 8); }});
  } else if (model != 2) {
    reads.push_back(
        {m8 ? "b000" : "b00", 10, [](const std::string& r) { return decimalAt(r, 8); }});
  }
  return reads;
}

TEST(Dialects, EveryReplyKeepsItsLengthAndTheCharactersTheCommandSetNames) {
  for (const Dialect& dialect : namedDialects()) {
    for (int model = 1; model <= 8; ++model) {
      SCOPED_TRACE(dialect.name + " model " + std::to_string(model));
      SimulatedDrive drive(model);
      drive.setDialect(dialect);
      drive.setPosition(-1500);
      drive.setExtraStatusBits(0xA000);  // hex letters in the status word
      for (const Read& read : readsOf(model)) {
        const std::string reply = send(drive, read.command);
        ASSERT_EQ(reply.size(), read.length) << read.command;
        EXPECT_NE(reply[0], '?') << read.command;
        EXPECT_TRUE(read.fits(reply)) << read.command << " \"" << reply << "\"";
        if (read.command != "j1") {
          EXPECT_EQ(reply.substr(reply.size() - 2), dialect.trailer) << read.command;
        }
      }
      const std::string write = model == 8 ? "h00000120" : "h0000120";
      EXPECT_EQ(send(drive, write), dialect.acknowledgement);
      EXPECT_EQ(send(drive, "P"), dialect.acknowledgement);
      EXPECT_NE(dialect.acknowledgement[0], '?');
      EXPECT_EQ(send(drive, model == 8 ? "g999" : "g99").substr(0, dialect.errorText.size()),
                dialect.errorText);
      EXPECT_EQ(dialect.errorText[0], '?');
    }
  }
}

// What each dialect sends where the command set lets the drive choose, on a QM11 (long
// replies, code form) and a QM17TS (short replies, letters, live values read with "g").
TEST(Dialects, WordTheDrivesOwnBytesAsNamed) {
  const struct {
    const char* dialect;
    int model;
    const char* command;
    std::string reply;
  } cases[] = {
      {"default", 1, "z", "-0001500\r\n"},
      {"default", 1, "r", "STA000\r\n"},
      {"default", 1, "j01", "E:0B\r\n"},
      {"default", 7, "g20", "00312\r\n"},
      {"default", 1, "g99", "?ERR \r\n"},
      {"nul", 1, "e3", std::string("+0000000\0\0", 10)},
      {"nul", 7, "j1", std::string("BA--------\0\0", 12)},
      {"blank", 1, "z", "   -1500  "},
      {"blank", 1, "v", "    0  "},
      {"blank", 7, "g19", "  238  "},
      {"blank", 7, "g21", "00241  "},  // g21 is no decimal value: 5 digits
      {"lfcr", 7, "g20", "+0312\n\r"},
      {"lfcr", 1, "b00", "+0000312\n\r"},
      {"letters", 1, "r", "xya000\r\n"},
      {"letters", 1, "q", "xy0b\r\n"},
      {"letters", 1, "j01", "#=0b\r\n"},
      {"letters", 7, "r", "a000\r\n"},
      {"ack", 1, "h0000120", "ok"},
      {"ack", 1, "b99", "?E0042  \r\n"},
      {"ack", 1, "x9", "?E0042"},
      {"far", 1, "z", std::string("   -1500\0\n", 10)},
      {"far", 1, "r", std::string("xya000\0\n", 8)},
      {"far", 1, "q", std::string("zw0b\0\n", 6)},
      {"far", 1, "j01", std::string("F-0b\0\n", 6)},
      {"far", 7, "g22", std::string(" +120\0\n", 7)},
      {"far", 7, "v", std::string("  +0\0\n", 6)},
      {"far", 1, "m", "A\x06"},
      {"far", 1, "g99", std::string("?x   \0\n", 7)},
      {"far", 1, "x9", "?x"},
      {"far", 6, "s11107", std::string("ENC  4096 \0", 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dialect) + " model " + std::to_string(c.model) + " " + c.command);
    Dialect dialect;
    ASSERT_TRUE(dialectNamed(c.dialect, dialect));
    SimulatedDrive drive(c.model);
    drive.setDialect(dialect);
    drive.setPosition(-1500);
    drive.setExtraStatusBits(0xA000);
    drive.setModeFlags(0x0B);
    EXPECT_EQ(send(drive, c.command), c.reply);
  }
}

// The error-reply faults word their refusal in the drive's dialect: filled to the reply's
// length, or the bare text.
TEST(Dialects, ErrorReplyFaultsTakeTheDialectsText) {
  Dialect far;
  ASSERT_TRUE(dialectNamed("far", far));
  SimulatedDrive drive(1);
  drive.setDialect(far);
  drive.setFault(Fault::ErrorReplyFor, 0, "e");
  EXPECT_EQ(send(drive, "e0"), std::string("?x      \0\n", 10));
  drive.setFault(Fault::ErrorReplyFor, 0, "m");
  EXPECT_EQ(send(drive, "m"), "?x");
  drive.setFault(Fault::ShortErrorReplyFor, 0, "e");
  EXPECT_EQ(send(drive, "e0"), "?x");
}

// Every named dialect but the default differs from it in some reply a round reads (with a hex
// letter in the status word, as the matrices set it), so a tool that passes the default only
// by its own habits fails there.
TEST(Dialects, EachDiffersFromTheDefaultDrive) {
  const std::vector<Dialect> dialects = namedDialects();
  ASSERT_EQ(dialects.front().name, "default");
  for (std::size_t i = 1; i < dialects.size(); ++i) {
    const Dialect& d = dialects[i];
    SCOPED_TRACE(d.name);
    for (int model : {1, 7}) {
      SimulatedDrive plain(model);
      SimulatedDrive other(model);
      other.setDialect(d);
      for (SimulatedDrive* drive : {&plain, &other}) drive->setExtraStatusBits(0xA000);
      int differing = 0;
      for (const char* command : {"z", "r", "q", "v", "g20", "g99", "h0000120", "j01", "j1"})
        differing += send(plain, command) != send(other, command);
      EXPECT_GT(differing, 0) << "model " << model;
    }
  }
}

TEST(DriveSimArguments, TakesADialectByName) {
  DriveSimOptions options;
  std::string error;
  ASSERT_TRUE(parseDriveSimArguments({"QM17TS", "--dialect", "far"}, options, error)) << error;
  EXPECT_EQ(options.dialect.name, "far");
  ASSERT_TRUE(
      parseDriveSimArguments({"QM11", "--dialect", "nul", "--dialect", "lfcr"}, options, error));
  EXPECT_EQ(options.dialect.name, "lfcr");
  ASSERT_TRUE(parseDriveSimArguments({"QM11"}, options, error));
  EXPECT_EQ(options.dialect.name, "default");
  EXPECT_FALSE(parseDriveSimArguments({"QM11", "--dialect", "klingon"}, options, error));
  EXPECT_NE(error.find("far"), std::string::npos) << error;  // the names it knows
  EXPECT_FALSE(parseDriveSimArguments({"QM11", "--dialect"}, options, error));
  for (const Dialect& d : namedDialects())
    EXPECT_NE(driveSimUsage().find("    " + d.name + " "), std::string::npos) << d.name;
}

}  // namespace
}  // namespace kinexa::sim
