#include "util/jam_link.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/jam_area.h"
#include "msgbase/window_read.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/bytes.h"
#include "core/text.h"
#include "util/link_io.h"
#include "util/link_pace.h"
#include "util/jam_link_records.h"

namespace korv::util {

namespace {

enum class Outcome { Done, Failed, Aborted };

// The links a header holds now, so that only those that change are written.
struct Held {
  uint32_t replyTo = 0, firstReply = 0, nextReply = 0;
};

struct Linking {
  Linking(JamBase& base, Progress& p, std::string areaName) : b(base), progress(p), name(std::move(areaName)) {}
  JamBase& b;
  Progress& progress;
  std::string name;
  uint32_t baseNumber = 0;
  std::vector<JamIndexRecord> index;
  LinkMap jhr;
  JamReplyLinks links;
  // By index position; only trusted while no two positions name the same header, which
  // rising header offsets show.
  std::vector<Held> held;
  bool heldTrusted = true;
};

// A message header as the base accepts one: after the base header, inside the file, signed.
// Empty otherwise, with errno set when the file could not be read.
std::span<const uint8_t> HeaderAt(WindowRead& jhr, uint32_t offset) {
  errno = 0;
  if (offset < jambase::kSize) return {};
  const uint8_t* bytes = jhr.At(offset, jamhdr::kSize);
  if (!bytes) return {};
  std::span<const uint8_t> h(bytes, jamhdr::kSize);
  return GetDword(h, jamhdr::Signature) == kJamSignature ? h : std::span<const uint8_t>{};
}

void HeaderError(const Linking& l, uint64_t number, const char* end) {
  LogTimed("[JAM] Error reading message header for " + l.name + " in msg " + std::to_string(number) +
           ", possible index failure" + end);
}

Outcome MapFailed(const Linking& l) {
  ReportDosError(DosErrorFromErrno(errno), "[JAM] Unable to open " + l.name);
  return Outcome::Failed;
}

// The headers in index order; a header that cannot be read ends the area before anything is
// written.
Outcome Scan(Linking& l) {
  l.links.Reserve(l.index.size());
  l.held.resize(l.index.size());
  uint32_t lastOffset = 0;
  WindowRead headers(l.b.Jhr());
  struct Read {
    uint32_t number, msgIdCrc, replyCrc;
  };
  std::vector<Read> read;
  read.reserve(l.index.size());
  LinkPace pace(l.progress, LinkPace::kItems);
  for (uint32_t pos = 0; pos < l.index.size(); ++pos) {
    if (l.index[pos].Missing()) continue;
    if (pace.Step()) return Outcome::Aborted;
    std::span<const uint8_t> h = HeaderAt(headers, l.index[pos].headerOffset);
    if (h.empty()) {
      if (errno != 0) return MapFailed(l);
      HeaderError(l, uint64_t{l.baseNumber} + pos, " ?");
      return Outcome::Failed;
    }
    l.heldTrusted = l.heldTrusted && l.index[pos].headerOffset > lastOffset;
    lastOffset = l.index[pos].headerOffset;
    read.push_back({GetDword(h, jamhdr::MsgNum), GetDword(h, jamhdr::MsgIdCrc), GetDword(h, jamhdr::ReplyCrc)});
    l.held[pos] = {GetDword(h, jamhdr::ReplyTo), GetDword(h, jamhdr::FirstReply), GetDword(h, jamhdr::NextReply)};
  }
  // The reply tables are asked for the slots of messages a little ahead of the one added.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < read.size(); ++i) {
    if (i + kAhead < read.size()) l.links.Prefetch(read[i + kAhead].msgIdCrc, read[i + kAhead].replyCrc);
    l.links.Add(read[i].number, read[i].msgIdCrc, read[i].replyCrc);
  }
  return Outcome::Done;
}

// Every message with a link gets its three link fields, in the header its number names through
// the index; messages without links keep theirs. Fields already right are not written again.
Outcome Write(Linking& l) {
  if (!l.jhr.Map(l.b.Jhr(), JamBase::Size(l.b.Jhr()))) return MapFailed(l);
  LinkPace pace(l.progress, LinkPace::kDone);
  for (const JamLinkRecord& r : l.links.Records()) {
    pace.Count();
    if (!r.Linked() || r.number < l.baseNumber) continue;
    // The scan read every header the index names, so one it names here is sound.
    const uint32_t pos = r.number - l.baseNumber;
    if (pos >= l.index.size() || l.index[pos].Missing()) {
      HeaderError(l, r.number, "?");
      return Outcome::Failed;
    }
    const uint64_t at = l.index[pos].headerOffset;
    Held& held = l.held[pos];
    const Held wanted{r.replyTo, r.firstReply, r.nextReply};
    if (!l.heldTrusted || held.replyTo != wanted.replyTo) l.jhr.Put(at + jamhdr::ReplyTo, wanted.replyTo);
    if (!l.heldTrusted || held.firstReply != wanted.firstReply) l.jhr.Put(at + jamhdr::FirstReply, wanted.firstReply);
    if (!l.heldTrusted || held.nextReply != wanted.nextReply) l.jhr.Put(at + jamhdr::NextReply, wanted.nextReply);
    held = wanted;  // a second message of the same number writes over the first one's links
    if (l.jhr.Failed()) return MapFailed(l);
  }
  return Outcome::Done;
}

// The base as it is under the lock: its header, index and header file.
bool Load(Linking& l) {
  JamBase& b = l.b;
  std::string problem = b.ReadHeaderProblem();
  if (problem.empty() && !b.ReadIndex(l.index)) problem = "index unreadable";
  if (!problem.empty()) return b.ReportDamaged(problem, "not linked");
  l.baseNumber = b.Header().Dword(jambase::BaseMsgNum);
  return true;
}

Outcome Run(Linking& l) {
  if (!Load(l)) return Outcome::Failed;
  Outcome scanned = Scan(l);
  if (scanned != Outcome::Done) return scanned;
  l.progress.Status("Linking ");
  return Write(l);
}

}  // namespace

bool JamLink(const AreaRecord& area, Progress& progress) {
  const std::string name = TrimRight(area.Text(area::FidoName));
  JamBase& b = JamCurrent();
  if (!b.Open(JamMode::Shared, name, area.Text(area::FidoPath))) {
    LogTimed(JamIndexMissing(area.Text(area::FidoPath)) ? "[JAM] " + name + " has no index file; run INDEX to rebuild it"
                                                        : "[JAM] Unable to open " + name);
    return false;
  }
  // Held from the scan to the last link, so no message is stored or purged in between.
  if (!b.Lock()) {
    LogTimed("[JAM] Timeout on file lock request for " + b.Base());
    b.Close();
    return false;
  }
  progress.AreaType("JAM (Mem) ");
  progress.Status("Scanning");
  Linking l{b, progress, name};
  const bool aborted = Run(l) == Outcome::Aborted;
  b.Close();
  return aborted;
}

}  // namespace korv::util
