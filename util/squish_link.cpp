#include "util/squish_link.h"

#include <cerrno>
#include <vector>

#include "msgbase/squish_area.h"
#include "msgbase/squish_walk.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"
#include "util/link_chain.h"
#include "util/link_io.h"
#include "util/link_pace.h"

namespace korv::util {

namespace {

enum class Outcome { Done, Failed, Aborted };

// The links a message holds now, so that only those that change are written.
struct Held {
  uint32_t replyTo, firstReply;
};

struct Linking {
  SquishBase& b;
  Progress& progress;
  SubjectChains chains;
  std::vector<Held> held;  // by the order the messages were added to the chains
  uint32_t keyed = 0;      // messages with a subject: all of them are taken by the chain linking
};

// The subjects of the message chain in chain order. A frame with a bad identifier is read
// through but kept out of the chains, so no link is written into it or leads to it. A breach
// of the chain (reported by the walker) ends the area before anything is written.
Outcome Scan(Linking& l) {
  SquishWalker walk(l.b.DataFd(), l.b.FrameLimit(), l.b.Header().Dword(sqbase::FirstFrame), SquishChain::Messages,
                    l.b.Base());
  SquishFrame frame;
  SquishMsgHeader header;
  const SquishIndex& index = l.b.Index();
  SquishIndexCursor records(index);
  l.chains.Reserve(index.Count());
  LinkPace pace(l.progress, LinkPace::kDone);
  while (walk.Next(frame, &header)) {
    if (pace.Step()) return Outcome::Aborted;
    const std::optional<size_t> at = records.Next(frame.offset);
    const uint32_t uid = at ? index.Records()[*at].umsgid : 0;
    if (!frame.badId) {
      uint32_t key = SubjectKey(header.TextView(sqmsg::Subject));
      l.chains.Add(key, frame.offset, uid);
      l.held.push_back({header.Dword(sqmsg::ReplyTo), header.Dword(sqmsg::Replies)});
      l.keyed += key != 0;
    }
  }
  return walk.Damaged() ? Outcome::Failed : Outcome::Done;
}

// The reply-to field gets the UMSGID of the message before in the chain, the first reply slot
// that of the message after; a field without such a message keeps its value.
Outcome Link(Linking& l) {
  LinkMap map;
  bool mapped = map.Map(l.b.DataFd(), l.b.FrameLimit());
  LinkPace pace(l.progress, LinkPace::kDone);
  for (const ChainLink& link : l.chains.Links()) {
    if (!mapped) break;
    if (pace.Step()) return Outcome::Aborted;
    const uint64_t header = uint64_t{link.position} + sqframe::kSize;
    const Held& held = l.held[link.added];
    if (link.hasPrevious && held.replyTo != link.previous) map.Put(header + sqmsg::ReplyTo, link.previous);
    if (link.hasNext && held.firstReply != link.next) map.Put(header + sqmsg::Replies, link.next);
    mapped = !map.Failed();
  }
  if (!mapped) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[UtilLinkSquishArea] Error updating Squish links");
    return Outcome::Failed;
  }
  pace.Show();
  l.progress.ThisArea(l.keyed, l.progress.Items());
  return Outcome::Done;
}

Outcome Run(SquishBase& b, bool created, Progress& progress) {
  Linking l{b, progress, {}, {}};
  const uint32_t count = b.Header().Dword(sqbase::NumMsgs);
  if (!created && count) progress.ThisArea(0, count);
  Outcome scanned = Scan(l);
  if (scanned != Outcome::Done) return scanned;
  progress.ThisArea(0, progress.Items());
  progress.Status("Linking ");
  return Link(l);
}

}  // namespace

bool SquishLink(const AreaRecord& area, Progress& progress) {
  const std::string name = TrimRight(area.Text(area::FidoName));
  SquishBase& b = SquishCurrent();
  const SquishOpened opened = b.Open(area);
  if (opened == SquishOpened::Failed) {
    LogTimed("[UtilLinkSquishArea] Failed to initialize " + name);
    return false;
  }
  progress.AreaType("Squish     ");
  progress.Status("Scanning");
  // Held from the scan to the last link, so no message is stored or purged in between.
  const SquishLocked locked = b.Lock();
  if (locked != SquishLocked::Locked) {
    LogTimed(locked == SquishLocked::Busy ? "[UtilLinkSquishArea] Unable to lock " + name
                                          : "[UtilLinkSquishArea] Failed to initialize " + name);
    b.Close();
    return false;
  }
  const bool aborted = Run(b, opened == SquishOpened::Created, progress) == Outcome::Aborted;
  b.Close();
  return aborted;
}

}  // namespace korv::util
