/*
 * Checks one JAM base without writing to it, reporting each finding through CheckProblem with a
 * repair hint. CheckBase passes a series of gates (pending swap, header file, index file, open,
 * base header), and each failed gate ends the check. It then walks the headers into a map from
 * header offset to number and deleted flag. CheckIndex checks the index records and active counts
 * against that map, and CheckLastRead checks the last-read file. JamCheck hands CheckBase's header
 * count to the area's summary.
 */
#include "util/jam_check.h"

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "msgbase/jam_layout.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_lastread.h"
#include "msgbase/jam_read.h"
#include "platform/hostfile.h"
#include "util/check_report.h"

namespace korv::util {

namespace {

// The number and deleted flag of one header, stored in the map keyed by the header's file offset.
struct Header {
  uint32_t number;
  bool deleted;
};

std::string At(uint64_t offset) { return "at offset " + std::to_string(offset); }

// Walks the header file: damaged headers, texts past the text file, numbers out of order.
// Returns the message headers by offset.
std::unordered_map<uint32_t, Header> CheckHeaders(JamBase& b, Progress& progress) {
  const std::string jhr = JamFile(b.Base(), jamext::kHeaders), jdt = JamFile(b.Base(), jamext::kTexts);
  const uint64_t jdtSize = JamBase::Size(b.Jdt());
  const uint32_t baseNumber = b.Header().Dword(jambase::BaseMsgNum);
  std::unordered_map<uint32_t, Header> headers;
  JamHeaderWalker walk(b);
  JamMessage m;
  // Moves to the end of each header and its subfields, so a skipped stretch is reported from the
  // last good header to the next one found.
  uint64_t end = jambase::kSize;  // where the header before ended
  // A gap of more numbers than the header file has room for headers comes from a damaged number.
  const uint64_t gapThatFits = JamBase::Size(b.Jhr()) / jamhdr::kSize + 1;
  uint32_t skipped = 0;
  // Starting one below the base number lets a first message equal to the base number pass. The
  // int64 keeps a base number of 0 at -1 instead of wrapping.
  int64_t previous = int64_t{baseNumber} - 1;
  bool ordered = true;
  while (walk.Next(m)) {
    // A growing skip count means the walker passed damaged bytes since the last header.
    if (walk.Skipped() != skipped)
      CheckProblem(jhr, "between offsets " + std::to_string(end) + " and " + std::to_string(m.offset),
                   "damaged message header passed over", repair::kBackup);
    skipped = walk.Skipped();
    end = m.offset + jamhdr::kSize + m.header.Dword(jamhdr::SubfieldLength);
    const uint32_t number = m.header.Dword(jamhdr::MsgNum);
    const bool deleted = m.header.Dword(jamhdr::Attribute) & jamhdr::kDeleted;
    headers.emplace(m.offset, Header{number, deleted});
    progress.AddDone();
    // Deleted messages are not checked. The 64-bit sum keeps offset plus length from wrapping.
    if (!deleted && uint64_t{m.header.Dword(jamhdr::TextOffset)} + m.header.Dword(jamhdr::TextLength) > jdtSize)
      CheckProblem(jdt, "for message " + std::to_string(number),
                   "text " + At(m.header.Dword(jamhdr::TextOffset)) + " runs past the end of the file", repair::kBackup);
    if (ordered && (number <= previous || uint64_t(number - previous) > gapThatFits)) {
      CheckProblem(jhr, "message " + std::to_string(number) + " " + At(m.offset), "message numbers out of order",
                   repair::kRenumJam);
      ordered = false;  // one line says it; every later number would repeat it
    }
    previous = number;
  }
  // A failed walk is reported as unreadable rather than as damage; otherwise a skip after the last
  // header is reported.
  if (walk.Failed()) CheckUnreadable(jhr);
  else if (walk.Skipped() != skipped)
    CheckProblem(jhr, "after offset " + std::to_string(end), "damaged message header passed over", repair::kBackup);
  return headers;
}

// Every index record names a header of its number, and every message not deleted has its record.
void CheckIndex(JamBase& b, const std::unordered_map<uint32_t, Header>& headers) {
  const std::string jdx = JamFile(b.Base(), jamext::kIndex);
  const uint32_t baseNumber = b.Header().Dword(jambase::BaseMsgNum);
  JamIndexWalker walk(b);
  uint32_t position = 0, indexed = 0;
  JamIndexRecord record;
  // The record at position p must name the header numbered base+p: with base 1, record 3 must name
  // message 3. The first wrong record ends the index check.
  while (walk.Next(position, record)) {
    auto it = headers.find(record.headerOffset);
    const std::string where = "record " + std::to_string(position + 1);
    if (it == headers.end())
      return CheckProblem(jdx, where, "names no message header (" + At(record.headerOffset) + ")", repair::kIndex);
    if (it->second.number != baseNumber + position)
      return CheckProblem(jdx, where, "names message " + std::to_string(it->second.number) + " for number " +
                                          std::to_string(baseNumber + position), repair::kIndex);
    indexed += !it->second.deleted;  // a deleted message may keep its record until the purge
  }
  uint32_t active = 0;
  // The active count comes from all headers found, not from the index.
  for (const auto& [offset, h] : headers) active += !h.deleted;
  if (indexed != active)
    CheckProblem(jdx, "", std::to_string(indexed) + " records for " + std::to_string(active) + " messages", repair::kIndex);
  // The base header's own active count must match the headers walked.
  if (b.Header().Dword(jambase::ActiveMsgs) != active)
    CheckProblem(JamFile(b.Base(), jamext::kHeaders), "header",
                 "counts " + std::to_string(b.Header().Dword(jambase::ActiveMsgs)) + " active messages, the file holds " +
                     std::to_string(active), repair::kPurge);
}

void CheckLastRead(const JamBase& b) {
  std::vector<JamLastRead> records;
  // Only an Unusable last-read file is reported; other statuses pass.
  if (JamReadLastRead(b.Base(), b.AreaName(), records) == JamLastReadStatus::Unusable)
    CheckProblem(JamFile(b.Base(), jamext::kLastRead), "", "size is no multiple of 16 bytes", repair::kRemove);
}

// The messages of the base found.
uint32_t CheckBase(const std::string& name, const std::string& base, Progress& progress) {
  // A base with a swap pending is not checked and counts 0 messages.
  if (CheckSwapPending(base)) return 0;
  const std::string jhr = JamFile(base, jamext::kHeaders);
  if (!PathExists(jhr)) return 0;  // the first message creates the base
  // Without an index, none of the walks below run.
  if (JamIndexMissing(base)) {
    CheckProblem(JamFile(base, jamext::kIndex), "", "index file missing", repair::kIndex);
    return 0;
  }
  JamBase b;
  if (!b.Open(JamMode::ReadOnly, name, base)) {
    // The file that cannot be read is named, not always the header file.
    if (CheckOpens(jhr) && CheckOpens(JamFile(base, jamext::kIndex)) && CheckOpens(JamFile(base, jamext::kTexts))) CheckUnreadable(jhr);
    return 0;
  }
  // A damaged base header stops the check, since the walks depend on it.
  if (const std::string problem = JamBaseProblem(b.Header(), JamBase::Size(b.Jhr()), 0); !problem.empty()) {
    CheckProblem(jhr, "", problem, repair::kBackup);
    return 0;
  }
  // A partial index record is reported, but the check goes on.
  if (JamBase::Size(b.Jdx()) % jamidx::kSize != 0)
    CheckProblem(JamFile(base, jamext::kIndex), "", "index file ends in a partial record", repair::kIndex);
  const std::unordered_map<uint32_t, Header> headers = CheckHeaders(b, progress);
  CheckIndex(b, headers);
  CheckLastRead(b);
  // The count includes deleted headers.
  return uint32_t(headers.size());
}

}  // namespace

bool JamCheck(const AreaRecord& area, Progress& progress) {
  progress.AreaType("JAM        ");
  const std::string name = TrimRight(area.Text(area::FidoName));
  AreaCheck check(name);
  check.Summary(CheckBase(name, TrimRight(area.Text(area::FidoPath)), progress));
  return false;
}

}  // namespace korv::util
