/*
 * Rebuilds the index of a JAM base from its headers. JamIndex opens the base exclusively, first
 * creating an index if it is missing. It reads one entry per header, builds the index bytes with
 * BuildJamIndex, writes them under a work name through BaseRewrite and commits them. Only then
 * does it store a changed base number in the base header. Each failure logs and returns false,
 * meaning the user did not abort.
 */
#include "util/jam_index.h"

#include <cerrno>
#include <cstring>

#include "msgbase/base_rewrite.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_index.h"
#include "msgbase/jam_layout.h"
#include "msgbase/jam_read.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"

namespace korv::util {

namespace {

// The receiver's name as a message holds it (36 characters), for the index's CRC.
uint32_t ReceiverCrc(const std::string& subfieldBytes) {
  // Only the first receiver subfield is used, cut to 36 characters. A message without one gets the
  // CRC of an empty name.
  std::vector<JamSubfield> subs;
  JamParseSubfields(subfieldBytes, subs);
  for (const JamSubfield& s : subs)
    if (s.id == kJamReceiver) return JamCrc(s.data.substr(0, 36));
  return JamCrc("");
}

}  // namespace

bool JamReadIndexEntries(const JamBase& b, std::vector<JamIndexEntry>& out) {
  out.clear();
  JamHeaderWalker walker(b);
  JamMessage m;
  while (walker.Next(m))
    out.push_back({m.header.Dword(jamhdr::MsgNum), (m.header.Dword(jamhdr::Attribute) & jamhdr::kDeleted) != 0,
                   ReceiverCrc(m.subfields), m.offset});
  // On a failed walk, the entries gathered so far are left unused, because the caller stops on
  // false.
  if (!walker.Failed()) return true;
  ReportDosError(DosErrorFromErrno(errno), "[JAM] Unable to read " + JamFile(b.Base(), jamext::kHeaders) + " of " + b.AreaName());
  return false;
}

bool JamPutInPlace(BaseRewrite& rewrite, const std::string& area) {
  SwapFailure failure;
  if (rewrite.Commit(failure)) return true;
  LogTimed("[JAM] Unable to put the new files in place for " + area + ": " + failure.Describe());
  return false;
}

bool JamOpenExclusive(JamBase& b, const AreaRecord& area, const std::string& name) {
  const std::string path = area.Text(area::FidoPath);
  // A missing index is created first, since the open below needs one.
  if (JamIndexMissing(path) && !JamCreateMissingIndex(name, path)) return false;
  // errno is cleared so the log line adds strerror only when Open itself set an error.
  errno = 0;
  if (b.Open(JamMode::Exclusive, name, path)) return true;
  LogTimed("[JAM] Unable to access " + name + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
  return false;
}


JamIndexResult BuildJamIndex(const std::vector<JamIndexEntry>& messages, const std::string& areaName,
                             uint64_t jhrSize) {
  JamIndexResult r;
  // With no headers, the result is ok, with base number 0 and an empty index. JamIndex writes that
  // empty index but leaves the header's base number alone.
  if (messages.empty()) return r;
  // The base number comes from the first header in file order, even if that message is deleted.
  r.baseNumber = messages.front().number;
  JamIndexBuilder index(r.baseNumber, areaName);
  // A header file with room for 50 headers allows gaps of up to 51 numbers.
  const uint64_t headersThatFit = jhrSize / jamhdr::kSize + 1;
  for (const JamIndexEntry& m : messages) {
    if (m.deleted) continue;
    // An out-of-order message gets no record, and indexing goes on with the rest.
    if (!index.InOrder(m.number)) {
      LogTimed("[JAM] Wrong order for message " + std::to_string(m.number) + "; Skipping for now;");
      LogIndented("Please renumber " + areaName);
      continue;
    }
    if (index.GapBefore(m.number) > headersThatFit) {
      // More missing numbers than the header file has room for messages: a damaged number.
      LogTimed("[JAM] Message number " + std::to_string(m.number) + " is out of all proportion in " + areaName +
               "; index not rebuilt");
      // ok false makes JamIndex return before writing anything, so the old index stays.
      r.ok = false;
      return r;
    }
    index.Add(m.number, m.receiverCrc, m.headerOffset);
    ++r.indexed;
  }
  r.jdx = std::move(index.Bytes());
  return r;
}

bool JamIndex(const AreaRecord& area, Progress& progress) {
  progress.AreaType("JAM        ");
  const std::string name = TrimRight(area.Text(area::FidoName));
  JamBase b;
  if (!JamOpenExclusive(b, area, name)) return false;
  std::vector<JamIndexEntry> messages;
  if (!JamReadIndexEntries(b, messages)) return false;
  JamIndexResult r = BuildJamIndex(messages, name, JamBase::Size(b.Jhr()));
  if (!r.ok) return false;
  const std::string base = b.Base();
  BaseRewrite rewrite(base);
  // A failed write discards the work files, so the base keeps its old index.
  if (!rewrite.WriteWhole(".$NX", jamext::kIndex, r.jdx)) {
    rewrite.Discard();
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[JAM] Unable to recreate index file for " + name);
    return false;
  }
  // The base number follows the index only once the index is in place: a failed swap leaves
  // the old index with the number it was built for.
  if (!JamPutInPlace(rewrite, name)) return false;
  if (!messages.empty() && b.Header().Dword(jambase::BaseMsgNum) != r.baseNumber) {
    b.Header().SetDword(jambase::BaseMsgNum, r.baseNumber);
    if (!b.WriteBaseHeader()) {
      ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[JAM] Unable to update header for " + name);
      return false;
    }
  }
  // The count of indexed messages includes neither deleted nor out-of-order messages.
  progress.ThisArea(r.indexed, 0);
  return false;
}

}  // namespace korv::util
