#include "files/parameter_load.h"

#include <algorithm>

#include "params/store.h"
#include "protocol/exchange.h"
#include "protocol/reply_shape.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

// The load's ticks follow each other at once: each one's own wait for its answer sets the
// pace, so the drive hears the writes (and reads) as closely spaced as from one blocking
// loop, and the window takes its events between two of them.
constexpr int kLoadIntervalMs = 1;

}  // namespace

namespace {

constexpr int kAnswerLength = 2;
constexpr std::uint32_t kAnswerWaitMs = 100;
constexpr int kEReplyLength = 10;
constexpr int kGReplyLength = 7;

std::string takeQueued(SerialPort& port) {
  std::string bytes;
  for (int n = queuedByteCount(port); n > 0; --n) {
    const int byte = readByte(port);
    if (byte < 0) break;
    bytes.push_back(static_cast<char>(byte & 0xFF));
  }
  return bytes;
}

// The rest of a refusal, or of junk: taken until the line has been quiet for a moment, so
// that none of it is taken for the next command's answer.
constexpr std::uint32_t kQuietMs = 20;
constexpr std::uint32_t kLongestRestMs = 200;
constexpr std::size_t kRefusalKept = 16;  // of the drive's text, for the messages

}  // namespace

WriteOutcome sendFileCommand(Kinexa& k, const FileCommand& command) {
  SerialPort& port = k.port;
  WriteOutcome outcome{command, WriteAnswer::NoAnswer, {}};
  purgeReceive(port);
  for (char c : command.text) writeByte(port, static_cast<std::uint8_t>(c));
  for (char c : command.data) writeByte(port, static_cast<std::uint8_t>(c));
  waitForBytes(port, kAnswerLength, kAnswerWaitMs);
  outcome.reply = takeQueued(port);
  // Any two bytes but a refusal acknowledge, in the drive's own words (bytes after them are
  // line junk); fewer are no answer, counted as unanswered. The read-back tells whether the
  // drive holds what was written. A refusal is as long as the drive makes it.
  if (isErrorReply(outcome.reply)) {
    outcome.answer = WriteAnswer::Refused;
    outcome.reply += takeUntilQuiet(port, kQuietMs, kLongestRestMs, kRefusalKept);
    outcome.reply.resize(std::min(outcome.reply.size(), kRefusalKept));
  } else if (isAcknowledgement(std::string_view(outcome.reply).substr(0, kAnswerLength))) {
    outcome.answer = WriteAnswer::Acknowledged;
  } else if (!outcome.reply.empty()) {
    takeUntilQuiet(port, kQuietMs, kLongestRestMs, 0);
  }
  purgeReceive(port);
  return outcome;
}

std::vector<FileCommand> loadCommands(const Kinexa& k) {
  const std::string_view modeText(k.live.modeText.data(), 2);
  // A set-up holding anything but values sends nothing at all; the callers check the file
  // first and name its rows.
  if (!checkLoadRows(k.link.modelCode, k.params, modeText).empty()) return {};
  std::vector<FileCommand> commands = parameterWrites(k.link.modelCode, k.params);
  for (FileCommand& command : modeCommands(modeText)) commands.push_back(std::move(command));
  return commands;
}

bool readByModel(int modelCode, Family family, int number) {
  const DriveProfile& profile = driveProfile(modelCode);
  return inRanges(family == Family::E ? profile.eReads : profile.gReads, number);
}

bool readBackReads(int modelCode, const FileCommand& command) {
  return command.number >= 0 && readByModel(modelCode, command.family, command.number);
}

bool readBackValue(Kinexa& k, const FileCommand& written,
                   std::vector<ReadBackDifference>& differences) {
  const int model = k.link.modelCode;
  const bool e = written.family == Family::E;
  const std::string read = parameterCommand(model, e ? 'e' : 'g', written.number);
  const int length = e ? kEReplyLength : kGReplyLength;
  const std::size_t valueSize = e ? kEValueSize : kGValueSize;
  if (!exchangeNow(k, read, length)) {
    dropLink(k);
    return false;
  }
  ReadBackDifference difference{written.family,
                                written.number,
                                std::string(written.data.substr(0, written.data.find('\0'))),
                                {}};
  // A read-back that is not the drive's reply is stored nowhere: the row counts as differing,
  // its drive value unknown.
  if (replyUsable(k, read, std::string_view(k.exchange.replyBuffer.data(), length))) {
    storeReply(k, written.family, written.number);
    const std::string answer(k.exchange.replyBuffer.data(), valueSize);
    if (answer == written.data) return true;
    difference.driveValue = answer.substr(0, answer.find('\0'));
  }
  differences.push_back(std::move(difference));
  return true;
}

WriteSummary summarize(const std::vector<WriteOutcome>& outcomes) {
  WriteSummary summary;
  summary.total = static_cast<int>(outcomes.size());
  for (const WriteOutcome& outcome : outcomes) {
    switch (outcome.answer) {
      case WriteAnswer::Acknowledged:
        ++summary.acknowledged;
        break;
      case WriteAnswer::Refused:
        ++summary.refused;
        if (!summary.refusedCommands.empty()) summary.refusedCommands += ' ';
        summary.refusedCommands += outcome.command.text;
        break;
      case WriteAnswer::NoAnswer:
        ++summary.unanswered;
        break;
    }
  }
  return summary;
}

bool startParameterLoad(Kinexa& k, bool offerReadBack) {
  if (parameterLoadRunning(k)) return false;
  std::vector<FileCommand> commands = loadCommands(k);
  if (commands.empty()) return false;
  ParameterLoad& load = k.parameterLoad;
  load = ParameterLoad{};
  load.commands = std::move(commands);
  load.offerReadBack = offerReadBack;
  load.resumePhase = k.link.linkPhase;
  load.resumeIntervalMs = k.window.state(ControlId::Timer1).interval;
  // The writes discard the answer an open exchange of the link waits for: its phase asks
  // again after the load instead of timing out and searching the drive anew.
  endExchange(k);
  k.link.linkPhase = LinkPhase::LoadWrite;
  k.window.setTimerInterval(ControlId::Timer1, kLoadIntervalMs);
  return true;
}

bool parameterLoadRunning(const Kinexa& k) {
  const LinkPhase phase = k.link.linkPhase;
  return phase == LinkPhase::LoadWrite || phase == LinkPhase::LoadReadBack;
}

}  // namespace kinexa
