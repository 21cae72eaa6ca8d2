// Walking the frame chains of a Squish data file with the checks that keep a damaged base from
// hanging a walk or steering a write: every frame lies inside the frame area, links back to the
// frame before it, and has a sane length; a walk never takes more steps than frames fit.
#pragma once
#include <cstdint>
#include <string>

#include "msgbase/squish_layout.h"
#include "msgbase/window_read.h"

namespace korv {

enum class SquishChain { Messages, Free };

struct SquishFrame {
  uint32_t offset = 0;
  SquishFrameHeader header;
  bool badId = false;  // read through, but no link is ever written into or through it
};

// "[Squish] Mingled (what?!) squish frame found! Please rebuild <base> !"
void SquishReportMingled(const std::string& base);

// The checks of one frame of a chain, given the frame before it (0 for the first) and the end of
// the frame area. A bad identifier is not a breach.
bool SquishFrameFits(const SquishFrame& f, SquishChain chain, uint32_t previous, uint64_t limit);

class SquishWalker {
 public:
  // Walks the chain starting at first over the open data file fd, whose frames end at limit.
  SquishWalker(int fd, uint64_t limit, uint32_t first, SquishChain chain, std::string base);
  // The next frame (and its message header when asked for, read in the same call). False at
  // the end of the chain, and at a breach or read error, which is reported once; the frame
  // before a breach is the last one delivered.
  bool Next(SquishFrame& frame, SquishMsgHeader* header = nullptr);
  bool Damaged() const { return damaged_; }
  uint32_t Steps() const { return steps_; }

 private:
  bool Breach();
  uint64_t limit_;
  uint32_t next_;
  uint32_t previous_ = 0;
  uint32_t steps_ = 0;
  uint64_t maxSteps_;
  SquishChain chain_;
  std::string base_;
  bool damaged_ = false;
  bool mingledTold_ = false;
  WindowRead read_;
};

}  // namespace korv
