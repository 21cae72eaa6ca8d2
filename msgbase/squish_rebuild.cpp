#include "msgbase/squish_rebuild.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "msgbase/base_rewrite.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_walk.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

namespace {

// The records of the message chain; false when the chain is damaged (reported).
bool Collect(SquishBase& b, std::vector<SquishIndexRecord>& records) {
  SquishBaseHeader& h = b.Header();
  SquishWalker walk(b.DataFd(), b.FrameLimit(), h.Dword(sqbase::FirstFrame), SquishChain::Messages, b.Base());
  SquishFrame frame;
  SquishMsgHeader msg;
  uint32_t uid = h.Dword(sqbase::NextUid);
  while (walk.Next(frame, &msg)) records.push_back({frame.offset, uid++, SquishHash(msg.Text(sqmsg::ToName))});
  if (walk.Damaged()) return false;
  h.SetDword(sqbase::NextUid, uid);
  return true;
}

// The new index in a work file beside the old one, flushed, then put in its place.
bool WriteIndex(const std::string& base, const std::vector<SquishIndexRecord>& records) {
  std::vector<uint8_t> bytes(records.size() * sqidx::kSize);
  for (size_t i = 0; i < records.size(); ++i)
    PutIndexRecord(std::span(bytes).subspan(i * sqidx::kSize, sqidx::kSize), records[i]);
  BaseRewrite rewrite(base);
  const int fd = rewrite.Create(".$$$", ".SQI");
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
    ok = b.WriteHeader();
  }
  b.Close();
  return ok;
}

bool SquishRebuildIndex(const AreaRecord& area) { return SquishRebuildIndexOf(SquishBasePath(area)); }

}  // namespace korv
