/*
 * Links and unlinks frames in the two doubly linked chains of a Squish data file: the message
 * chain and the free chain. Every frame whose link is about to be rewritten is first loaded and
 * checked by LoadMember and LoadNeighbours. A frame that does not fit its chain is reported as
 * mingled, and nothing more is written. A save is expected to call SquishFindRoom, then the
 * SquishCan checks, then SquishTakeFree and SquishLinkLast. Those calls change the base header's
 * chain ends only in memory, while SquishDeleteMessage writes the header itself.
 */
#include "msgbase/squish_frames.h"

#include "core/log.h"
#include "platform/hostfile.h"

namespace korv {

namespace {

// A frame a link is about to be written into: readable, of the right chain and identifier.
bool LoadMember(SquishBase& b, uint32_t offset, SquishChain chain, SquishFrame& f) {
  f.offset = offset;
  // A failed read returns false here without the mingled report; only a frame that was read but
  // does not fit is reported.
  if (!b.ReadFrame(offset, f.header)) return false;
  f.badId = f.header.Dword(sqframe::Id) != sqframe::kFrameId;
  const uint16_t type = chain == SquishChain::Free ? sqframe::kFree : sqframe::kMessage;
  // The end of the bytes the frame claims, summed in 64 bits so a huge FrameLength cannot wrap: a
  // frame at 256 with length 100 owns up to 256+28+100 = 384, which must not pass FrameLimit.
  const uint64_t owned = uint64_t{offset} + sqframe::kSize + f.header.Dword(sqframe::FrameLength);
  if (!f.badId && f.header.Word(sqframe::Type) == type && offset >= sqbase::kSize && owned <= b.FrameLimit())
    return true;
  SquishReportMingled(b.Base());
  return false;
}

bool Mingled(SquishBase& b) {
  SquishReportMingled(b.Base());
  return false;
}

// The neighbours of a chain member, checked to link back to it.
struct Neighbours {
  SquishFrame prev, next;
};

bool LoadNeighbours(SquishBase& b, const SquishFrame& f, SquishChain chain, uint32_t firstField, uint32_t lastField,
                    Neighbours& n) {
  const uint32_t prev = f.header.Dword(sqframe::Prev), next = f.header.Dword(sqframe::Next);
  SquishBaseHeader& h = b.Header();
  // A previous link of 0 means the frame must be the header's first; otherwise the previous frame
  // must be a sound member whose next link names this frame. The next side is checked the same way
  // against the header's last.
  if (prev == 0 ? h.Dword(firstField) != f.offset
                : !LoadMember(b, prev, chain, n.prev) || n.prev.header.Dword(sqframe::Next) != f.offset)
    return Mingled(b);
  if (next == 0 ? h.Dword(lastField) != f.offset
                : !LoadMember(b, next, chain, n.next) || n.next.header.Dword(sqframe::Prev) != f.offset)
    return Mingled(b);
  return true;
}

// Joins the neighbours of a frame leaving its chain.
bool Unlink(SquishBase& b, const SquishFrame& f, Neighbours& n, uint32_t firstField, uint32_t lastField) {
  const uint32_t prev = f.header.Dword(sqframe::Prev), next = f.header.Dword(sqframe::Next);
  SquishBaseHeader& h = b.Header();
  // The header's ends change only in memory; the neighbours' new links are written at once,
  // previous side first.
  if (prev == 0) h.SetDword(firstField, next);
  else {
    n.prev.header.SetDword(sqframe::Next, next);
    if (!b.WriteFrame(prev, n.prev.header)) return false;
  }
  if (next == 0) h.SetDword(lastField, prev);
  else {
    n.next.header.SetDword(sqframe::Prev, prev);
    if (!b.WriteFrame(next, n.next.header)) return false;
  }
  return true;
}

// A save cut short after it linked its frame behind the last one and before the base header
// counted it (a kill, a full disk) leaves the last frame pointing at a frame past the end of the
// base that points back. The link is taken back and the space used again: that message was
// never reported saved, so its source still holds it.
bool TakeBackCutShortAppend(SquishBase& b, SquishFrame& last) {
  const uint32_t next = last.header.Dword(sqframe::Next);
  SquishFrameHeader cut;
  // The cut frame must start at or past EndFrame, have a whole frame header inside the file, carry
  // the frame id and link back to the last frame. Anything else is an ordinary mingled chain.
  if (next < b.Header().Dword(sqbase::EndFrame) || next + uint64_t{sqframe::kSize} > FileSize(b.DataFd()) ||
      !b.ReadFrame(next, cut) || cut.Dword(sqframe::Id) != sqframe::kFrameId || cut.Dword(sqframe::Prev) != last.offset)
    return Mingled(b);
  // EndFrame is left as it is, so the next append at EndFrame writes over the cut frame.
  last.header.SetDword(sqframe::Next, 0);
  if (!b.WriteFrame(last.offset, last.header)) return false;
  LogTimed("[Squish] Took back a message whose save was cut short in " + b.Base());
  return true;
}

}  // namespace

bool SquishFindRoom(SquishBase& b, uint32_t length, SquishRoom& room) {
  const SquishBaseHeader& h = b.Header();
  // First fit: the free chain is walked from its head, and frames with a bad id are passed over.
  SquishWalker walk(b.DataFd(), b.FrameLimit(), h.Dword(sqbase::FirstFree), SquishChain::Free, b.Base());
  SquishFrame f;
  while (walk.Next(f)) {
    // A frame of exactly the length is not taken.
    if (!f.badId && f.header.Dword(sqframe::FrameLength) > length) {
      room = {f.offset, true, f};
      return true;
    }
  }
  if (walk.Damaged()) return false;
  // No fitting free frame: the message goes at EndFrame and room.free stays empty.
  room = {h.Dword(sqbase::EndFrame), false, {}};
  return true;
}

bool SquishCanTakeFree(SquishBase& b, const SquishFrame& f) {
  Neighbours n;
  return LoadNeighbours(b, f, SquishChain::Free, sqbase::FirstFree, sqbase::LastFree, n);
}

bool SquishCanLinkLast(SquishBase& b) {
  const uint32_t last = b.Header().Dword(sqbase::LastFrame);
  SquishFrame old;
  if (last == 0) return true;
  if (!LoadMember(b, last, SquishChain::Messages, old)) return false;
  // A last frame with a next link is only acceptable when it is the trace of a cut-short append,
  // which is then taken back.
  return old.header.Dword(sqframe::Next) == 0 || TakeBackCutShortAppend(b, old);
}

bool SquishTakeFree(SquishBase& b, const SquishFrame& f) {
  Neighbours n;
  return LoadNeighbours(b, f, SquishChain::Free, sqbase::FirstFree, sqbase::LastFree, n) &&
         Unlink(b, f, n, sqbase::FirstFree, sqbase::LastFree);
}

bool SquishLinkLast(SquishBase& b, uint32_t offset, SquishFrameHeader& frame) {
  SquishBaseHeader& h = b.Header();
  const uint32_t last = h.Dword(sqbase::LastFrame);
  SquishFrame old;
  if (last != 0) {
    if (!LoadMember(b, last, SquishChain::Messages, old)) return false;
    if (old.header.Dword(sqframe::Next) != 0 && !TakeBackCutShortAppend(b, old)) return false;
  }
  // The new frame is written before the old last frame points at it, so a cut between the two
  // writes leaves the chain as it was.
  frame.SetDword(sqframe::Prev, last);
  frame.SetDword(sqframe::Next, 0);
  if (!b.WriteFrame(offset, frame)) return false;
  if (last == 0) h.SetDword(sqbase::FirstFrame, offset);
  else {
    old.header.SetDword(sqframe::Next, offset);
    if (!b.WriteFrame(last, old.header)) return false;
  }
  h.SetDword(sqbase::LastFrame, offset);
  return true;
}

bool SquishDeleteMessage(SquishBase& b, uint32_t offset) {
  SquishBaseHeader& h = b.Header();
  SquishFrame f, lastFree;
  Neighbours n;
  const uint32_t freeEnd = h.Dword(sqbase::LastFree);
  if (!LoadMember(b, offset, SquishChain::Messages, f) ||
      !LoadNeighbours(b, f, SquishChain::Messages, sqbase::FirstFrame, sqbase::LastFrame, n))
    return false;
  // The last free frame must be a sound free member with no next link; all checks are done before
  // the first write.
  if (freeEnd != 0 && (!LoadMember(b, freeEnd, SquishChain::Free, lastFree) || lastFree.header.Dword(sqframe::Next) != 0))
    return Mingled(b);
  if (!Unlink(b, f, n, sqbase::FirstFrame, sqbase::LastFrame)) {
    LogTimed("[SquishFreeFrame] Error unlinking frame");
    return false;
  }
  // The frame keeps its offset and length and becomes the new last member of the free chain.
  f.header.SetWord(sqframe::Type, sqframe::kFree);
  f.header.SetDword(sqframe::Prev, freeEnd);
  f.header.SetDword(sqframe::Next, 0);
  if (!b.WriteFrame(offset, f.header)) return false;
  if (freeEnd == 0) h.SetDword(sqbase::FirstFree, offset);
  else {
    lastFree.header.SetDword(sqframe::Next, offset);
    if (!b.WriteFrame(freeEnd, lastFree.header)) return false;
  }
  h.SetDword(sqbase::LastFree, offset);
  b.Index().Remove(offset);
  // Both counts drop by one and never below 0, so HighMsg follows NumMsgs.
  for (uint32_t field : {sqbase::NumMsgs, sqbase::HighMsg})
    if (h.Dword(field) > 0) h.SetDword(field, h.Dword(field) - 1);
  return b.WriteHeader();
}

}  // namespace korv
