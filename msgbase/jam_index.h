// The index file of a rewritten JAM base, built record by record: one record per message
// number from the base number on, missing numbers as records of FF bytes.
#pragma once
#include <cstdint>
#include <string>

namespace korv {

class JamIndexBuilder {
 public:
  JamIndexBuilder(uint32_t baseNumber, std::string areaName) : baseNumber_(baseNumber), area_(std::move(areaName)) {}
  // Whether a message of this number can still be added (not before one added already).
  bool InOrder(uint32_t number) const;
  // Missing-number records that adding this number would write first.
  uint64_t GapBefore(uint32_t number) const;
  // Adds the record of a message (InOrder must hold); a gap of more than 8 KiB of missing
  // records is worth a line advising to renumber.
  void Add(uint32_t number, uint32_t receiverCrc, uint32_t headerOffset);
  const std::string& Bytes() const { return jdx_; }
  std::string& Bytes() { return jdx_; }

 private:
  uint64_t Position(uint32_t number) const;

  uint32_t baseNumber_;
  std::string area_;
  std::string jdx_;
};

}  // namespace korv
