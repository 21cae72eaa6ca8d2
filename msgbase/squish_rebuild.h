// Rebuilding the index of a Squish base from its message frames.
#pragma once
#include <string_view>

namespace korv {

class AreaRecord;

// Builds a new .SQI from the message chain of the area's base, under the base's lock: every
// message gets the next UMSGID of the header's counter, and the header's counts become the
// number of messages found. The old index is replaced only when the whole chain was read; a
// damaged chain is reported and leaves the base as it was. A base without a .SQD file is left
// alone. False when the index was not rebuilt.
bool SquishRebuildIndex(const AreaRecord& area);
bool SquishRebuildIndexOf(std::string_view base);

}  // namespace korv
