// Allocating and freeing frames of an open, locked Squish base. Every frame a link is written
// into is read first and must be a sound member of its chain that links back to the frame
// being changed; otherwise nothing is written and the base is reported ("Mingled").
#pragma once
#include <cstdint>

#include "msgbase/squish_area.h"
#include "msgbase/squish_walk.h"

namespace korv {

// Where a new message frame of a given length goes: the first free frame longer than it, or
// the end of the frames.
struct SquishRoom {
  uint32_t offset = 0;
  bool reused = false;
  SquishFrame free;  // the free frame taken, when reused
};
// False when the free chain is damaged (reported); nothing is changed.
bool SquishFindRoom(SquishBase& b, uint32_t length, SquishRoom& room);
// Whether SquishTakeFree and SquishLinkLast would find sound frames to link into (reported
// when not); checked before a frame's contents are written, so a refusal changes no byte.
bool SquishCanTakeFree(SquishBase& b, const SquishFrame& f);
bool SquishCanLinkLast(SquishBase& b);
// Takes a free frame out of the free chain: its neighbours are written, the header's ends
// change in memory.
bool SquishTakeFree(SquishBase& b, const SquishFrame& f);
// Makes the frame at offset the last of the message chain: its header (previous = the old
// last, next = 0) and the old last frame's next link are written; the header's ends change in
// memory.
bool SquishLinkLast(SquishBase& b, uint32_t offset, SquishFrameHeader& frame);
// Deletes the message whose frame is at offset: out of the message chain, onto the end of the
// free chain, its index record removed, the counts lowered by one, the header written.
bool SquishDeleteMessage(SquishBase& b, uint32_t offset);

}  // namespace korv
