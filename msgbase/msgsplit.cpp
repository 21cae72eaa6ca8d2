/*
 * Cuts a body into consecutive runs of whole lines, asking the stop function for each part's byte
 * limit given the bytes not yet placed.
 */
#include "msgbase/msgsplit.h"

namespace korv {

std::vector<BodyPart> SplitBody(const LineList& body, const PartStop& stop) {
  std::vector<BodyPart> parts;
  int64_t remaining = body.Total();
  size_t line = 0;
  do {
    BodyPart part{line, 0, 0};
    const int64_t limit = stop(remaining);
    // part.count == 0 forces one line even when the limit is 0 or negative.
    while (line < body.Count() && (part.count == 0 || part.bytes < limit)) {
      part.bytes += static_cast<int64_t>(body[line++].size());
      ++part.count;
    }
    remaining -= part.bytes;
    parts.push_back(part);
  } while (line < body.Count());
  return parts;
}

}  // namespace korv
