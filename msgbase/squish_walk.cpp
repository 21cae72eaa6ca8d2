/*
 * Walks one chain of a Squish data file from a given first frame. It yields each frame header, and
 * the message header after it when asked. Every frame must lie past the base header, end within
 * the limit and link back to the frame walked before it. The first breach marks the walker damaged
 * for good, so callers tell a clean end from a broken one by Damaged. The mingled report is made
 * at most once per walk.
 */
#include "msgbase/squish_walk.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "msgbase/squish_layout.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

void SquishReportMingled(const std::string& base) {
  LogTimed("[Squish] Mingled (what?!) squish frame found! Please rebuild " + base + " !");
}

bool SquishFrameFits(const SquishFrame& f, SquishChain chain, uint32_t previous, uint64_t limit) {
  const SquishFrameHeader& h = f.header;
  const uint64_t owned = uint64_t{f.offset} + sqframe::kSize + h.Dword(sqframe::FrameLength);
  if (f.offset < sqbase::kSize || owned > limit) return false;
  // The first frame of a walk must have a previous link of 0, the start value of previous_.
  if (h.Dword(sqframe::Prev) != previous) return false;
  if (chain == SquishChain::Free) return h.Word(sqframe::Type) == sqframe::kFree;
  const uint32_t length = h.Dword(sqframe::MsgLength);
  // length is checked against the message header size before the subtraction, so it cannot wrap.
  // The control information must fit between the message header and MsgLength.
  return h.Word(sqframe::Type) == sqframe::kMessage && length >= sqmsg::kSize &&
         length <= h.Dword(sqframe::FrameLength) && h.Dword(sqframe::CtrlLength) <= length - sqmsg::kSize;
}

SquishWalker::SquishWalker(int fd, uint64_t limit, uint32_t first, SquishChain chain, std::string base)
    : limit_(limit),
      next_(first),
      maxSteps_(limit > sqbase::kSize ? (limit - sqbase::kSize) / sqframe::kSize : 0),
      chain_(chain),
      base_(std::move(base)),
      read_(fd) {}

bool SquishWalker::Breach() {
  if (!mingledTold_) SquishReportMingled(base_);
  mingledTold_ = true;
  damaged_ = true;
  return false;
}

bool SquishWalker::Next(SquishFrame& frame, SquishMsgHeader* header) {
  if (damaged_ || next_ == 0) return false;
  if (next_ < sqbase::kSize || uint64_t{next_} + sqframe::kSize > limit_ || steps_ >= maxSteps_) return Breach();
  const size_t want = header ? sqframe::kSize + sqmsg::kSize : sqframe::kSize;
  const uint8_t* bytes = read_.At(next_, want);
  if (!bytes) {
    // errno 0 means no I/O error, and only the mingled report follows.
    if (errno != 0) ReportDosError(DosErrorFromErrno(errno), "[SquishLoadFrame] Error reading frame from " + base_ + sqext::kData);
    return Breach();
  }
  frame.offset = next_;
  std::copy_n(bytes, sqframe::kSize, frame.header.bytes.begin());
  frame.badId = frame.header.Dword(sqframe::Id) != sqframe::kFrameId;
  if (!SquishFrameFits(frame, chain_, previous_, limit_)) return Breach();
  // A frame with a bad id but sound links is still returned with badId set, for the caller to
  // skip.
  if (frame.badId && !mingledTold_) {
    SquishReportMingled(base_);
    mingledTold_ = true;
  }
  if (header) std::copy_n(bytes + sqframe::kSize, sqmsg::kSize, header->bytes.begin());
  previous_ = next_;
  next_ = frame.header.Dword(sqframe::Next);
  ++steps_;
  return true;
}

}  // namespace korv
