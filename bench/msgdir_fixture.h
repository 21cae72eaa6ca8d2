// Realistic *.MSG directories for tests and benchmarks, written straight from the FTS-0001
// layout (not through the message base code they test): echomail threads with "Re:" subjects,
// kludges, tear and origin lines, SEEN-BY and PATH, netmail with INTL/FMPT/TOPT, bodies over
// 12 KB, and dates spread over months (header date and file time alike).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korv::fixture {

struct FixtureMessage {
  uint16_t number = 0;
  std::string from, to, subject;
  std::string date;  // FTS-0001 text of `time`
  int64_t time = 0;  // also the file's modification time
  uint16_t origZone = 0, origNet = 0, origNode = 0, origPoint = 0;
  uint16_t destZone = 0, destNet = 0, destNode = 0, destPoint = 0;
  uint16_t cost = 0, attributes = 0, replyTo = 0, nextReply = 0, timesRead = 0;
  // Text lines as they stand in the file, each ending in a carriage return.
  std::vector<std::string> kludges, body, trailer;
};

struct MsgDirOptions {
  uint32_t messages = 100;
  uint32_t seed = 1;
  uint16_t firstNumber = 1;
  int64_t start = 1700000000;  // time of the first message
  uint32_t days = 180;         // the dates spread over this many days
  bool netmail = false;        // netmail (INTL, points) instead of echomail (SEEN-BY, PATH)
  uint32_t longBodyEvery = 8;  // every n-th message has a body over 12 KB (0: none)
};

std::vector<FixtureMessage> MakeMessages(const MsgDirOptions& options);
// The bytes of a message file: the 190-byte header, the lines, a NUL.
std::string EncodeMsgFile(const FixtureMessage& m);
// Writes number.MSG into dir (a host path ending in "/") with the message's time as file time.
void WriteMsgFile(const std::string& dir, const FixtureMessage& m);
std::vector<FixtureMessage> WriteMsgDirectory(const std::string& dir, const MsgDirOptions& options);

}  // namespace korv::fixture
