#include "util/jam_purge_plan.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <numeric>
#include <span>

#include "core/bytes.h"
#include "core/failure.h"
#include "core/log.h"
#include "msgbase/window_read.h"
#include "platform/hostfile.h"

namespace korv::util {

namespace {

constexpr size_t kTable = 128;  // the oldest messages one pass may drop

// The header at offset; left zero (no signature) when it lies outside the file or cannot be
// read (errno set then).
bool HeaderAt(const JamPurgeSource& s, WindowRead& jhr, uint32_t offset, JamMsgHeader& h) {
  if (offset < jambase::kSize || uint64_t{offset} + jamhdr::kSize > s.jhrSize) return false;
  const uint8_t* bytes = jhr.At(offset, jamhdr::kSize);
  if (!bytes) return false;
  std::copy_n(bytes, jamhdr::kSize, h.bytes.begin());
  return true;
}

bool Fail(const std::string& timed, const std::string& indented = {}) {
  LogTimed(timed);
  if (!indented.empty()) LogIndented(indented);
  return false;
}

// Where a kept message goes in the new index must follow the one before it; a gap larger than
// the .JHR could hold headers comes from a damaged number, not from purged messages.
bool InOrder(const JamPurgeSource& s, const JamPurgePlan& plan, uint32_t number, uint64_t& records) {
  const int64_t position = int64_t{number} - int64_t{plan.baseNumber};
  if (position < int64_t(records) || uint64_t(position) - records > s.jhrSize / jamhdr::kSize) return false;
  records = uint64_t(position) + 1;
  return true;
}

// Subfields whose lengths add up to exactly their bytes, as a walk through the headers accepts.
bool SubfieldsWhole(const uint8_t* bytes, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (size - at < jamsub::kSize) return false;
    const uint32_t length = GetDword(std::span(bytes + at, jamsub::kSize), jamsub::DataLength);
    at += jamsub::kSize;
    if (length > size - at) return false;
    at += length;
  }
  return true;
}

// Whether the header at offset starts where the headers before it end, and its subfields are
// whole; end moves past them. Subfields larger than a window are left to the walk.
bool Follows(const JamPurgeSource& s, WindowRead& jhr, uint32_t offset, const JamMsgHeader& h, uint64_t& end) {
  const uint32_t length = h.Dword(jamhdr::SubfieldLength);
  if (offset != end || length > WindowRead::kWindow || end + jamhdr::kSize + length > s.jhrSize) return false;
  end += jamhdr::kSize + length;
  if (length == 0) return true;
  const uint8_t* bytes = jhr.At(uint64_t{offset} + jamhdr::kSize, length);
  return bytes && SubfieldsWhole(bytes, length);
}

bool Copyable(const JamPurgeSource& s, uint32_t offset, const JamMsgHeader& h) {
  return uint64_t{offset} + jamhdr::kSize + h.Dword(jamhdr::SubfieldLength) <= s.jhrSize &&
         uint64_t{h.Dword(jamhdr::TextOffset)} + h.Dword(jamhdr::TextLength) <= s.jdtSize;
}

}  // namespace

uint32_t JamPurgeAge(const JamMsgHeader& h) {
  const uint32_t processed = h.Dword(jamhdr::DateProcessed);
  return processed != 0 ? processed : h.Dword(jamhdr::DateWritten);
}

bool JamPurgeScan(const JamPurgeSource& s, const PurgeCutOff& cutOff, JamPurgePlan& plan) {
  plan = {};
  uint64_t records = 0, headersEnd = jambase::kSize;
  bool filling = true;
  WindowRead jhr(s.jhr);
  for (size_t position = 0; position < s.index.size(); ++position) {
    const JamIndexRecord& r = s.index[position];
    if (r.Missing()) continue;
    JamMsgHeader h;
    errno = 0;
    if (!HeaderAt(s, jhr, r.headerOffset, h) && errno != 0) {
      ReportDosError(DosErrorFromErrno(errno), "[JAM] Unable to access " + s.areaName);
      return false;
    }
    if (h.Dword(jamhdr::Signature) != kJamSignature)
      return Fail("[JAM] Error reading  header for msg " + std::to_string(s.baseNumber + position) + " in",
                  s.areaName + ", possible index failure?");
    filling = filling && Follows(s, jhr, r.headerOffset, h, headersEnd);
    const uint32_t age = JamPurgeAge(h);
    if ((h.Dword(jamhdr::Attribute) & jamhdr::kDeleted) || cutOff.Drops(int64_t{age})) continue;
    const uint32_t number = h.Dword(jamhdr::MsgNum);
    if (plan.kept.empty()) plan.baseNumber = number;
    if (!InOrder(s, plan, number, records))
      return Fail("[JAM] Error in message order; cannot pack or index;", "Please renum " + s.areaName);
    if (!Copyable(s, r.headerOffset, h)) return Fail("[JAM] Error copying to new base for " + s.areaName);
    plan.kept.push_back({r.headerOffset, r.receiverCrc, number, age, h.Dword(jamhdr::SubfieldLength),
                         h.Dword(jamhdr::TextOffset), h.Dword(jamhdr::TextLength)});
  }
  plan.indexFillsHeaders = filling && headersEnd == s.jhrSize;
  // An emptied base numbers its next message after the last one it had, so that last-read
  // pointers do not pass over new mail.
  if (plan.kept.empty()) plan.baseNumber = s.baseNumber + uint32_t(s.index.size());
  return true;
}

void JamPurgeLimit(uint32_t limit, JamPurgePlan& plan) {
  std::vector<JamPurgeKept>& kept = plan.kept;
  if (limit == 0 || kept.size() <= limit) return;
  std::vector<uint32_t> byAge(kept.size());
  std::iota(byAge.begin(), byAge.end(), 0u);
  std::stable_sort(byAge.begin(), byAge.end(), [&](uint32_t a, uint32_t b) { return kept[a].age < kept[b].age; });
  std::vector<bool> dropped(kept.size());
  // The oldest messages left are always the front of byAge: one pass's table keeps those of
  // the table before it that it did not drop, and takes the next oldest.
  std::vector<uint32_t> table;
  size_t next = 0, left = kept.size();
  while (left > limit) {
    while (table.size() < kTable && next < byAge.size()) table.push_back(byAge[next++]);
    std::sort(table.begin(), table.end());  // index order
    const size_t extra = std::min(left - limit, table.size());
    for (size_t i = 0; i < extra; ++i) dropped[table[i]] = true;
    table.erase(table.begin(), table.begin() + ptrdiff_t(extra));
    left -= extra;
    ++plan.passes;
  }
  size_t out = 0;
  for (size_t i = 0; i < kept.size(); ++i)
    if (!dropped[i]) kept[out++] = kept[i];
  kept.resize(out);
  plan.baseNumber = kept.front().number;
}

}  // namespace korv::util
