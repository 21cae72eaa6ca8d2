// Which messages a JAM purge keeps, worked out before anything is written. The base is purged
// in one rewrite, with the result of a purge that rewrites the base once per pass and drops at
// most 128 messages over the limit in each later pass.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/jam_layout.h"
#include "util/purge.h"

namespace korv::util {

// The base as found: the open .JHR file and its size, the size of the .JDT file and the index
// records.
struct JamPurgeSource {
  int jhr = -1;
  uint64_t jhrSize = 0;
  uint64_t jdtSize = 0;
  const std::vector<JamIndexRecord>& index;
  uint32_t baseNumber = 0;
  std::string areaName;
};

struct JamPurgeKept {
  uint32_t headerOffset = 0;  // in the old .JHR
  uint32_t receiverCrc = 0;   // of its old index record
  uint32_t number = 0;        // from its header
  uint32_t age = 0;           // date processed; date written when that is 0
  uint32_t subfieldLength = 0, textOffset = 0, textLength = 0;  // from its header
};

struct JamPurgePlan {
  std::vector<JamPurgeKept> kept;  // in index order
  uint32_t baseNumber = 0;         // of the new base
  uint32_t passes = 1;             // rewrites of a purge by passes: the modification counter grows by as many
  // The headers the index reaches fill the .JHR after its base header, in index order and each
  // with whole subfields: a walk through the headers would find those and no others.
  bool indexFillsHeaders = false;
};

// The age a message is purged by. Some tossers leave "date processed" 0.
uint32_t JamPurgeAge(const JamMsgHeader& h);

// Walks the index: drops deleted messages and those older than the cut-off, notes whether the
// index reaches every header, and checks everything a rewrite reads. False, reported, when a
// header is unreadable, the kept messages are out of number order or leave a gap larger than
// the .JHR can hold headers, or a kept message's subfields or text lie past the end of their
// file.
bool JamPurgeScan(const JamPurgeSource& source, const PurgeCutOff& cutOff, JamPurgePlan& plan);

// Drops the messages over the limit (0: none) that the passes would drop: each pass takes at
// most 128 of the oldest (ties: earlier in index order is older) and drops the first of them in
// index order, as many as the excess allows.
void JamPurgeLimit(uint32_t limit, JamPurgePlan& plan);

}  // namespace korv::util
