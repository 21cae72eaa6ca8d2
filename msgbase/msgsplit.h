// Splitting a message body into parts by whole lines, as the Squish and JAM writers do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/msgtext_lines.h"

namespace korv {

struct BodyPart {
  size_t first = 0;   // first line
  size_t count = 0;   // lines
  int64_t bytes = 0;  // their lengths
};

// The bytes a part may take before it stops, given the body bytes not yet in a part.
using PartStop = std::function<int64_t(int64_t remaining)>;

// A part takes lines while its bytes are below its stop (tested before each line) and always
// takes at least one line, so every split ends. An empty body is one empty part.
std::vector<BodyPart> SplitBody(const LineList& body, const PartStop& stop);

}  // namespace korv
