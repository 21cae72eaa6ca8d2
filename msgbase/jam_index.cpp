/*
 * Builds the bytes of a JAM index in memory: each message number maps to an 8-byte slot counted
 * from the base number, and Add pads any skipped slots with FF bytes before appending the record.
 */
#include "msgbase/jam_index.h"

#include "core/log.h"
#include "msgbase/jam_layout.h"

namespace korv {

namespace {

constexpr uint64_t kAdviseGap = 8192;  // bytes of missing-number records in one gap

}  // namespace

uint64_t JamIndexBuilder::Position(uint32_t number) const {
  return (uint64_t{number} - baseNumber_) * jamidx::kSize;
}

bool JamIndexBuilder::InOrder(uint32_t number) const { return number >= baseNumber_ && Position(number) >= jdx_.size(); }

uint64_t JamIndexBuilder::GapBefore(uint32_t number) const { return (Position(number) - jdx_.size()) / jamidx::kSize; }

void JamIndexBuilder::Add(uint32_t number, uint32_t receiverCrc, uint32_t headerOffset) {
  const uint64_t at = Position(number);
  if (at - jdx_.size() > kAdviseGap) LogTimed("[JAM] Advise: renumber " + area_ + " to save space");
  // Pads up to the slot: with base 1 and numbers 1 to 3 added (24 bytes), adding 6 grows the
  // string to 40 with two FF records.
  jdx_.resize(at, '\xFF');
  uint8_t record[jamidx::kSize];
  PutJamIndexRecord(record, {receiverCrc, headerOffset});
  jdx_.append(reinterpret_cast<const char*>(record), sizeof record);
}

}  // namespace korv
