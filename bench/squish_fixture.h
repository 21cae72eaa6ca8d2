// Squish bases for tests and benchmarks, written and read straight from the published layout
// (not through the message base code they test): a data file with a chain of message frames,
// free frames between them, and the index. The reader checks both chains in both directions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench/msgdir_fixture.h"

namespace korv::fixture {

struct SquishOptions {
  uint32_t slack = 0;      // bytes every frame owns beyond its message
  uint32_t freeEvery = 0;  // every n-th message is written as a free frame instead (0: none)
  uint32_t maxMsgs = 0;    // the header's maximum number of messages
};

// Writes base.SQD and base.SQI (base: a host path without extension) holding the messages in
// order; UMSGIDs count from 1. Returns the frame offsets of the stored messages.
std::vector<uint32_t> WriteSquishBase(const std::string& base, const std::vector<FixtureMessage>& messages,
                                      const SquishOptions& options = {});

// One frame as a reader following the layout sees it.
struct SquishFileFrame {
  uint32_t offset = 0, next = 0, prev = 0, frameLength = 0, msgLength = 0, ctrlLength = 0;
  uint16_t type = 0;
  uint32_t attributes = 0, dateWritten = 0, dateArrived = 0, replyTo = 0, firstReply = 0;
  std::string from, to, subject, ftsDate;
  uint16_t orig[4] = {}, dest[4] = {};
  std::string control;  // the control information, NUL included
  std::string text;     // the rest of the message, NUL included
};

struct SquishFile {
  uint32_t numMsgs = 0, highMsg = 0, nextUid = 0, first = 0, last = 0, firstFree = 0, lastFree = 0, end = 0;
  std::vector<SquishFileFrame> messages, free;
  std::vector<uint32_t> indexOffsets, indexUids, indexHashes;
  std::string problem;  // empty when both chains link forward and backward, lie inside the
                        // file, do not overlap, and the counts agree
};
SquishFile ReadSquishBase(const std::string& base);

}  // namespace korv::fixture
