// Framed boxes with a shadow, in the current frame style and colour role.
#pragma once
#include <cstdint>
#include <string>

namespace korv {

namespace frame {
inline constexpr uint8_t kSingle = 0, kDouble = 1;
// Positions in the eleven frame characters of a style.
enum Part { kTopLeft, kBottomLeft, kTopRight, kBottomRight, kTeeDown, kTeeUp, kTeeRight, kTeeLeft,
            kHorizontal, kVertical, kCross, kParts };
}  // namespace frame

// Style 0 is the single line, 1 the double line; other styles are ignored.
void FrameStyleSelect(uint8_t style);
uint8_t FrameChar(frame::Part part);
// A separator row across a box of that width: T-right, lines, T-left.
std::string FrameSeparator(int width);

// Width and height are raised to at least 2. The shadow recolours, in role 5, the two cells
// right of each row below the top one and the row under the box from column + 2 on.
void BoxDraw(int column, int row, int width, int height, bool keepInside, bool shadow);
// Selects role and style and draws a filled box with a shadow.
void BoxOpen(uint8_t role, uint8_t style, int column, int row, int width, int height);
// Redraw only the frame and the shadow, in role 2 (active) or 3 (inactive).
void BoxFrameActive(int column, int row, int width, int height);
void BoxFrameInactive(int column, int row, int width, int height);

}  // namespace korv
