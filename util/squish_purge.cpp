#include "util/squish_purge.h"

#include <array>
#include <cerrno>
#include <optional>
#include <vector>

#include "msgbase/base_rewrite.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_walk.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"
#include "util/msg_purge.h"
#include "util/purge.h"

namespace korv::util {

namespace {

// A message of the chain as the purge needs it: its frame, its age and its index record.
struct Walked {
  SquishFrame frame;
  int64_t age;
  std::optional<size_t> record;
};

struct Kept {
  const Walked* message;
  uint32_t newOffset;
};

// Backups (.XXD, .XXI) found when a purge starts were left by a purge that moved the old base
// aside and stopped before the new one was whole: they are the whole old base, so it is put
// back first. A replacement left halfway by this purge is completed (it never uses them).
bool RestoreLeftBackups(const std::string& base, const std::string& name) {
  if (!BaseCompleteSwap(base)) return false;
  switch (SquishSettleBackups(base, name)) {
    case SquishBackups::None:
    case SquishBackups::Restored: return true;
    case SquishBackups::Kept: return false;
    case SquishBackups::Failed: break;
  }
  LogTimed("Unable to make backup of " + name + ", aborting");
  return false;
}

// The time a message arrived; messages some tossers store without it count by when written.
int64_t Age(const SquishMsgHeader& h) {
  uint32_t stamp = h.Dword(sqmsg::DateArrived);
  if (stamp == 0) stamp = h.Dword(sqmsg::DateWritten);
  return SecondsAsIfUtc(SquishStampTime(stamp));
}

class Purger {
 public:
  Purger(const AreaRecord& area, Progress& progress)
      : area_(area), progress_(progress), base_(SquishBasePath(area)), name_(TrimRight(area.Text(area::FidoName))) {}
  void Run();

 private:
  bool Walk(SquishBase& old, std::vector<Walked>& messages);
  bool WriteNew(SquishBase& old, const std::vector<Kept>& kept, uint32_t dropped, uint32_t end);
  bool WriteIndex(SquishBase& old, const std::vector<Kept>& kept);
  bool Replace();

  const AreaRecord& area_;
  Progress& progress_;
  std::string base_, name_;
  BaseRewrite rewrite_{base_};
};

// The messages in chain order, read in one pass with their headers.
bool Purger::Walk(SquishBase& old, std::vector<Walked>& messages) {
  SquishWalker walker(old.DataFd(), old.FrameLimit(), old.Header().Dword(sqbase::FirstFrame), SquishChain::Messages,
                      base_);
  SquishIndexCursor records(old.Index());
  messages.reserve(old.Index().Count());
  SquishFrame f;
  SquishMsgHeader h;
  while (walker.Next(f, &h)) messages.push_back({f, Age(h), records.Next(f.offset)});
  if (walker.Damaged()) LogTimed("[SquishPurge] " + name_ + " is damaged; not purged");
  return !walker.Damaged();
}

void Purger::Run() {
  progress_.AreaType("Squish     ");
  if (!RestoreLeftBackups(base_, name_)) return;
  SquishBase old;
  if (!PathExists(SquishDataFile(base_)) || !old.OpenExisting(base_)) {
    ReportDosError(2, "[SquishPurge] Cannot open old base");
    return;
  }
  if (old.Lock() != SquishLocked::Locked) return;
  progress_.Status("Purge             ");
  std::vector<Walked> messages;
  if (!Walk(old, messages)) return;
  const PurgeCutOff cutOff = PurgeCutOff::ForAge(area_.Word(area::FidoAge));
  const uint16_t limit = area_.Word(area::FidoLimit);
  std::vector<Kept> kept;
  uint32_t remaining = uint32_t(messages.size()), dropped = 0, next = sqbase::kSize;
  progress_.AddDone(uint32_t(messages.size()));
  for (const Walked& m : messages) {
    bool drop = cutOff.Drops(m.age) || (limit != 0 && remaining > limit);
    if (drop) {
      --remaining;
      ++dropped;
      continue;
    }
    kept.push_back({&m, next});
    next += sqframe::kSize + m.frame.header.Dword(sqframe::MsgLength);
  }
  const uint64_t oldSize = FileSize(SquishDataFile(base_)) + FileSize(SquishIndexFile(base_));
  if (!WriteNew(old, kept, dropped, next) || !WriteIndex(old, kept)) {
    rewrite_.Discard();
    return;
  }
  if (!Replace()) return;
  old.Close();
  const uint64_t newSize = FileSize(SquishDataFile(base_)) + FileSize(SquishIndexFile(base_));
  progress_.AddPurgedBytes(oldSize > newSize ? oldSize - newSize : 0);
  LogIndented("Squish Old: " + PadLeftBlank(std::to_string(oldSize), 8) + "b New: " +
              PadLeftBlank(std::to_string(newSize), 8) + "b Saves: " +
              PadLeftBlank(std::to_string(SavedPercent(oldSize, newSize)), 3) + "% in " + name_);
}

// The new data file: the old header with new counts, then every kept message as a compact frame
// ending at end.
bool Purger::WriteNew(SquishBase& old, const std::vector<Kept>& kept, uint32_t dropped, uint32_t end) {
  const int workFd = rewrite_.Create(".$SD", ".SQD", true);
  if (workFd < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[SquishPurge] Failed to create new base");
    return false;
  }
  SquishBaseHeader h = old.Header();
  h.SetDword(sqbase::NumMsgs, uint32_t(kept.size()));
  h.SetDword(sqbase::HighMsg, h.Dword(sqbase::HighMsg) > dropped ? h.Dword(sqbase::HighMsg) - dropped : uint32_t(kept.size()));
  h.SetDword(sqbase::EndFrame, end);
  h.SetDword(sqbase::FirstFrame, kept.empty() ? 0 : sqbase::kSize);
  h.SetDword(sqbase::LastFrame, kept.empty() ? 0 : kept.back().newOffset);
  h.SetDword(sqbase::FirstFree, 0);
  h.SetDword(sqbase::LastFree, 0);
  h.SetDword(sqbase::HighWater, 0);
  RangeCopy copy(old.DataFd(), workFd);
  bool ok = copy.Add(h.bytes.data(), h.bytes.size());
  for (size_t i = 0; i < kept.size() && ok; ++i) {
    const SquishFrame& from = kept[i].message->frame;
    SquishFrameHeader f = from.header;
    const uint32_t length = f.Dword(sqframe::MsgLength);
    f.SetDword(sqframe::Prev, i ? kept[i - 1].newOffset : 0);
    f.SetDword(sqframe::Next, i + 1 < kept.size() ? kept[i].newOffset + sqframe::kSize + length : 0);
    f.SetDword(sqframe::FrameLength, length);
    ok = copy.Add(f.bytes.data(), f.bytes.size()) && copy.Append(uint64_t{from.offset} + sqframe::kSize, length);
  }
  if (!ok && copy.ReadFailed()) {
    LogTimed("[SquishPurge] Failure in copy of message body");
    return false;
  }
  if (!ok || !copy.Flush() || !FlushFd(workFd)) {
    LogTimed("[SquishPurge] Failure writing header info");
    return false;
  }
  return true;
}

// The old index records of the kept messages, with their new frame offsets.
bool Purger::WriteIndex(SquishBase& old, const std::vector<Kept>& kept) {
  std::string out;
  out.reserve(kept.size() * sqidx::kSize);
  for (const Kept& k : kept) {
    if (!k.message->record) {
      LogTimed("[SquishPurge] Index file fails for " + base_);
      return false;
    }
    SquishIndexRecord r = old.Index().Records()[*k.message->record];
    r.frameOffset = k.newOffset;
    std::array<uint8_t, sqidx::kSize> bytes{};
    PutIndexRecord(bytes, r);
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (rewrite_.WriteWhole(".$SI", ".SQI", out)) return true;
  LogTimed("[SquishPurge] Failure writing header info");
  return false;
}

// The new files take the old ones' names in one swap; the old base needs no backup names, so
// backups found later can only be those of a purge that stopped before its new base was whole.
bool Purger::Replace() {
  SwapFailure failure;
  if (rewrite_.Commit(failure)) return true;
  LogTimed("[SquishPurge] " + failure.Describe());
  return false;
}

}  // namespace

bool SquishPurge(const AreaRecord& area, Progress& progress) {
  Purger(area, progress).Run();
  return false;
}

}  // namespace korv::util
