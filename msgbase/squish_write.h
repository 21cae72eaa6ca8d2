// Storing the current message in a Squish base.
#pragma once

namespace korv {

class AreaRecord;

// Stores the current message in the area's Squish base (created when missing) as one message,
// or as several of at most MaxSquishLength bytes each, numbered "(k/n) " in the subject with a
// ^ASPLIT kludge. True only when every part was written whole: frame, header and index.
bool SquishSaveMessage(const AreaRecord& area);

}  // namespace korv
