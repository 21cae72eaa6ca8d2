#include "msgbase/squish_rebuild.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "msgbase/squish_layout.h"
#include "msgbase/base_rewrite.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_walk.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {

// The records of the old index file as they are (a partial last record left out); none when
// the file is missing or larger than any index of this data file could be. False (reported)
// when it cannot be read: its UMSGIDs would be lost with it.
bool OldIndex(const SquishBase& b, std::vector<SquishIndexRecord>& records) {
  const std::string file = SquishIndexFile(b.Base());
  const uint64_t size = FileSize(file), most = FileSize(b.DataFd()) / sqframe::kSize * sqidx::kSize;
  int fd = size <= most ? OpenForReading(file) : -1;
  if (fd < 0) return true;
  std::vector<uint8_t> bytes(size / sqidx::kSize * sqidx::kSize);
  const bool read = PreadAll(fd, bytes.data(), bytes.size(), 0);
  const int err = errno;
  close(fd);
  if (!read) {
    ReportDosError(DosErrorFromErrno(err ? err : EIO), "[Squish] Unable to read the index file of " + b.Base());
    return false;
  }
  for (size_t at = 0; at < bytes.size(); at += sqidx::kSize)
    records.push_back(GetIndexRecord(std::span(bytes).subspan(at, sqidx::kSize)));
  return true;
}

// The records of the message chain; false when the chain is damaged or unreadable (reported). Readers keep
// their last-read pointers and reply links by UMSGID, so the old index's UMSGIDs stay as long
// as it agrees with the chain (the same frame at the same place, rising numbers); from the first
// record where it does not, the messages get new ones from the header's counter.
bool Collect(SquishBase& b, std::vector<SquishIndexRecord>& records) {
  SquishBaseHeader& h = b.Header();
  std::vector<SquishIndexRecord> old;
  if (!OldIndex(b, old)) return false;
  SquishWalker walk(b.DataFd(), b.FrameLimit(), h.Dword(sqbase::FirstFrame), SquishChain::Messages, b.Base());
  SquishFrame frame;
  SquishMsgHeader msg;
  uint32_t next = h.Dword(sqbase::NextUid), last = 0;
  bool trusted = true;
  while (walk.Next(frame, &msg)) {
    const size_t i = records.size();
    trusted = trusted && i < old.size() && old[i].frameOffset == frame.offset && old[i].umsgid > last;
    if (trusted) {
      last = old[i].umsgid;
    } else {
      last = std::max(next, last + 1);
      next = last + 1;
    }
    records.push_back({frame.offset, last, SquishHash(msg.Text(sqmsg::ToName))});
  }
  if (walk.Damaged()) return false;
  h.SetDword(sqbase::NextUid, std::max(next, last + 1));
  return true;
}

// An end of frames past the file makes every other operation ask for a rebuild: the frames end
// where the file does.
void CorrectEndOfFrames(SquishBase& b) {
  SquishBaseHeader& h = b.Header();
  const uint64_t size = FileSize(b.DataFd());
  if (h.Dword(sqbase::EndFrame) <= size) return;
  LogTimed("[Squish] " + b.Base() + ": end of frames " + std::to_string(h.Dword(sqbase::EndFrame)) +
           " lies past the file; set to " + std::to_string(size));
  h.SetDword(sqbase::EndFrame, uint32_t(size));
}

// The new index in a work file beside the old one, flushed, then put in its place.
bool WriteIndex(const std::string& base, const std::vector<SquishIndexRecord>& records) {
  std::vector<uint8_t> bytes(records.size() * sqidx::kSize);
  for (size_t i = 0; i < records.size(); ++i)
    PutIndexRecord(std::span(bytes).subspan(i * sqidx::kSize, sqidx::kSize), records[i]);
  BaseRewrite rewrite(base);
  const int fd = rewrite.Create(".$$$", sqext::kIndex);
  if (fd < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[Squish] Error creating index file for " + base);
    return false;
  }
  SwapFailure failure;
  if (!WriteAll(fd, bytes.data(), bytes.size()) || !rewrite.Flush()) rewrite.Discard();
  else if (rewrite.Commit(failure)) return true;
  else errno = failure.err;
  ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[Squish] Error while adding to index file of " + base);
  return false;
}

void CorrectCounts(SquishBase& b, uint32_t found) {
  SquishBaseHeader& h = b.Header();
  if (h.Dword(sqbase::NumMsgs) == found && h.Dword(sqbase::HighMsg) == found) return;
  LogTimed("[Squish] " + b.Base() + " holds " + std::to_string(found) + " messages; header said " +
           std::to_string(h.Dword(sqbase::NumMsgs)));
  h.SetDword(sqbase::NumMsgs, found);
  h.SetDword(sqbase::HighMsg, found);
}

}  // namespace

bool SquishRebuildIndexOf(std::string_view base) {
  const std::string path(base);
  if (SquishCurrent().Base() == path) SquishCurrent().Close();
  if (!PathExists(SquishDataFile(path))) return true;
  SquishBase b;
  if (!b.OpenExisting(path, false)) return false;
  switch (b.Lock()) {
    case SquishLocked::Locked: break;
    case SquishLocked::Busy: LogTimed("[Squish] Unable to lock " + path + "; index not rebuilt"); [[fallthrough]];
    case SquishLocked::Damaged: return false;
  }
  std::vector<SquishIndexRecord> records;
  bool ok = Collect(b, records) && WriteIndex(path, records);
  if (ok) {
    CorrectCounts(b, static_cast<uint32_t>(records.size()));
    CorrectEndOfFrames(b);
    ok = b.WriteHeader();
  }
  b.Close();
  return ok;
}

bool SquishRebuildIndex(const AreaRecord& area) { return SquishRebuildIndexOf(SquishBasePath(area)); }

}  // namespace korv
