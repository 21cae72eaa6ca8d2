#include "msgbase/squish_write.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "msgbase/msgsplit.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_frames.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "runtime/ftnserial.h"
#include "core/log.h"
#include "runtime/memguard.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database_records.h"

namespace korv {

namespace {

constexpr int64_t kSplitMargin = 255;  // the longest line: a capped part stops this far before its room

// The message as it is cut into parts, with the texts every part carries.
struct SquishPlan {
  std::vector<BodyPart> parts;
  std::string control;  // ^A lines without their carriage returns, a NUL (split kludge apart)
  std::string trailer;  // the trailer lines as stored, a NUL
  int64_t splitKludge = 0;  // bytes the ^ASPLIT line adds to the control information of a part
  int64_t max = 0;          // MaxSquishLength; 0: no splitting
  bool capped(int64_t remaining, int64_t control) const {
    return max > 0 && remaining + static_cast<int64_t>(trailer.size()) + control + sqmsg::kSize > max;
  }
  int64_t Control() const { return static_cast<int64_t>(control.size()) + (parts.size() > 1 ? splitKludge : 0); }
};

std::string ControlText(const LineList& kludges) {
  std::string text;
  for (const std::string& line : kludges) {
    if (line.empty() || line[0] != '\001') continue;
    text.append(line, 0, line.back() == '\r' ? line.size() - 1 : line.size());
  }
  return text;
}

std::string TrailerText(const LineList& trailer, bool stripSeenBy) {
  std::string text;
  for (const std::string& line : trailer)
    if (!stripSeenBy || line.rfind("SEEN-BY", 0) != 0) text += line;
  return text + '\0';
}

std::vector<BodyPart> Split(const SquishPlan& p, int64_t control) {
  const int64_t room = p.max - static_cast<int64_t>(p.trailer.size()) - control;
  return SplitBody(Msg().body, [&](int64_t remaining) { return p.capped(remaining, control) ? room - kSplitMargin : remaining; });
}

// The parts by a dry run of the writer's own rule. When kludges and trailer leave a capped part
// 255 bytes or less, the message is stored whole.
SquishPlan PlanMessage(const AreaRecord& area) {
  const CurrentMessage& m = Msg();
  SquishPlan p;
  p.control = ControlText(m.kludges) + '\0';
  p.trailer = TrailerText(m.trailer, Config().record.Byte(cfg::StripSeenBy) != 0);
  p.splitKludge = static_cast<int64_t>(FtnSplitKludge(1, 2, m.fromAddress).size()) + 1;
  p.max = std::max<int32_t>(Config().record.Long(cfg::MaxSquishLength), 0);
  const int64_t bare = static_cast<int64_t>(p.control.size());
  const int64_t split = bare + p.splitKludge;
  p.parts = Split(p, bare);
  if (p.parts.size() == 1) return p;
  if (p.max - static_cast<int64_t>(p.trailer.size()) - split <= kSplitMargin) {
    LogTimed("[SquishSaveMessage] No room to split a message for " + area.Text(area::FidoName) + "; stored whole");
    p.max = 0;
    p.parts = Split(p, bare);
  } else {
    p.parts = Split(p, split);
  }
  return p;
}

void PutAddress(SquishMsgHeader& h, uint32_t off, const FtnAddress& a) {
  h.SetWord(off, a.zone);
  h.SetWord(off + 2, a.net);
  h.SetWord(off + 4, a.node);
  h.SetWord(off + 6, a.point);
}

// The frame's contents after its frame header: message header, control information, text.
std::string PartBytes(const SquishPlan& p, size_t k) {
  const CurrentMessage& m = Msg();
  const size_t n = p.parts.size();
  SquishMsgHeader h;
  h.SetDword(sqmsg::Attributes, m.attributes);
  h.SetText(sqmsg::FromName, m.fromName);
  h.SetText(sqmsg::ToName, m.toName);
  std::string subject = m.subject.str();
  if (n > 1) subject = "(" + std::to_string(k + 1) + "/" + std::to_string(n) + ") " + subject;
  h.SetText(sqmsg::Subject, subject);
  PutAddress(h, sqmsg::Origin, m.fromAddress);
  PutAddress(h, sqmsg::Destination, m.toAddress);
  h.SetDword(sqmsg::DateWritten, SquishStamp(FtsDateFields(m.date)));
  h.SetDword(sqmsg::DateArrived, SquishStamp(LocalNow()));
  h.SetText(sqmsg::FtsDate, m.date);
  std::string bytes(h.bytes.begin(), h.bytes.end());
  bytes.append(p.control, 0, p.control.size() - 1);
  if (n > 1) bytes += FtnSplitKludge(int(k + 1), int(n), m.fromAddress) + '\r';
  bytes += '\0';
  const BodyPart& part = p.parts[k];
  for (size_t i = part.first; i < part.first + part.count; ++i) bytes += m.body[i];
  return bytes + p.trailer;
}

bool Fail(std::string_view text) {
  LogTimed(text);
  return false;
}

// Keeps the base within the area's message limit before a part is stored.
bool MakeRoomForLimit(SquishBase& b, const AreaRecord& area) {
  const uint32_t limit = area.Word(area::FidoLimit);
  SquishBaseHeader& h = b.Header();
  if (limit == 0 || h.Dword(sqbase::NumMsgs) < limit) return true;
  return SquishDeleteMessage(b, h.Dword(sqbase::FirstFrame));
}

// Writes one part: the frame's contents first (into free space), then the links that make it
// part of the base, then the header; the index record goes to memory.
bool SavePart(SquishBase& b, const SquishPlan& p, size_t k) {
  const std::string bytes = PartBytes(p, k);
  const int64_t remaining = [&] {
    int64_t r = 0;
    for (size_t i = k; i < p.parts.size(); ++i) r += p.parts[i].bytes;
    return r;
  }();
  const int64_t control = p.Control();
  const int64_t wanted = p.capped(remaining, control) ? p.max + sqmsg::kSize
                                                      : remaining + int64_t(p.trailer.size()) + control + sqmsg::kSize;
  SquishRoom room;
  if (wanted > UINT32_MAX || !SquishFindRoom(b, static_cast<uint32_t>(wanted), room) ||
      uint64_t{room.offset} + sqframe::kSize + bytes.size() > UINT32_MAX)
    return Fail("[SquishSaveMessage] Unable to allocate new message frame");
  if ((room.reused && !SquishCanTakeFree(b, room.free)) || !SquishCanLinkLast(b))
    return Fail("[SquishSaveMessage] Unable to allocate new message frame");
  if (!PwriteAll(b.DataFd(), bytes.data(), bytes.size(), uint64_t{room.offset} + sqframe::kSize)) {
    int err = errno;
    if (!room.reused && ftruncate(b.DataFd(), room.offset) != 0) err = errno;
    ReportDosError(DosErrorFromErrno(err ? err : ENOSPC, IoDirection::Write), "[SquishSaveMessage] Error while writing body");
    return false;
  }
  if (room.reused && !SquishTakeFree(b, room.free)) return Fail("[SquishSaveMessage] Unable to allocate new message frame");
  SquishFrameHeader frame;
  frame.SetDword(sqframe::Id, sqframe::kFrameId);
  frame.SetDword(sqframe::FrameLength, room.reused ? room.free.header.Dword(sqframe::FrameLength) : uint32_t(bytes.size()));
  frame.SetDword(sqframe::MsgLength, uint32_t(bytes.size()));
  frame.SetDword(sqframe::CtrlLength, uint32_t(control));
  frame.SetWord(sqframe::Type, sqframe::kMessage);
  if (!SquishLinkLast(b, room.offset, frame)) return Fail("[SquishSaveMessage] Unable to write Message headers");
  SquishBaseHeader& h = b.Header();
  if (!room.reused) h.SetDword(sqbase::EndFrame, uint32_t(room.offset + sqframe::kSize + bytes.size()));
  h.SetDword(sqbase::NumMsgs, h.Dword(sqbase::NumMsgs) + 1);
  h.SetDword(sqbase::HighMsg, h.Dword(sqbase::HighMsg) + 1);
  // A header whose counter fell behind the index (its write failed after a rebuilt index took
  // its place) must not hand out a UMSGID twice.
  const auto& records = b.Index().Records();
  const uint32_t uid = std::max(h.Dword(sqbase::NextUid), records.empty() ? 0 : records.back().umsgid + 1);
  h.SetDword(sqbase::NextUid, uid + 1);
  if (!b.WriteHeader()) return false;
  b.Index().Append({room.offset, uid, SquishHash(Msg().toName)});
  return true;
}

}  // namespace

bool SquishSaveMessage(const AreaRecord& area) {
  const std::string name = area.Text(area::FidoName);
  SquishBase& b = SquishCurrent();
  if (b.Open(area) == SquishOpened::Failed) return Fail("[SquishSaveMessage] Failed to open " + name);
  switch (b.Lock()) {
    case SquishLocked::Locked: break;
    case SquishLocked::Busy: return Fail("[SquishSaveMessage] Unable to lock " + name);
    case SquishLocked::Damaged: return false;
  }
  uint32_t buffer = 0;
  bool ok = CalcMaxAllowedMem(buffer, 4096, 16384) || Fail("[SquishSaveMessage] Not enough memory (2)");
  const SquishPlan plan = PlanMessage(area);
  for (size_t k = 0; ok && k < plan.parts.size(); ++k) ok = MakeRoomForLimit(b, area) && SavePart(b, plan, k);
  return b.Unlock() && ok;
}

}  // namespace korv
