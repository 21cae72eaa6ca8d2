/*
 * Draws framed boxes from an eleven-character frame table that persists between calls:
 * FrameStyleSelect copies one style into it, and BoxDraw, FrameChar and FrameSeparator read
 * whatever was selected last. DrawRow takes the colour attribute current at draw time, so each Box
 * function selects its role first, and the frame-only redraws reuse the style of the last
 * selection.
 */
#include "ui/frames.h"

#include <algorithm>

#include "ui/colours.h"
#include "ui/screen.h"

namespace korv {

namespace {

// Row 0 is kSingle and row 1 kDouble; each row lists its characters in frame::Part order.
constexpr uint8_t kStyles[2][frame::kParts] = {
    {218, 192, 191, 217, 194, 193, 195, 180, 196, 179, 197},
    {201, 200, 187, 188, 203, 202, 204, 185, 205, 186, 206},
};

// Starts with the same bytes as the kSingle row, so boxes drawn before any selection use that
// style.
uint8_t g_frame[frame::kParts] = {218, 192, 191, 217, 194, 193, 195, 180, 196, 179, 197};

// One row of the box: the left character, width - 2 fill characters, the right character.
void DrawRow(int column, int row, int width, uint8_t left, uint8_t fill, uint8_t right,
             bool keepInside) {
  CellGrid& grid = ScreenGrid();
  uint8_t attribute = ColourAttribute();
  grid.Put(column, row, Cell{left, attribute});
  // With keepInside set, inner rows repaint only their two sides and leave the box's content as it
  // is.
  if (!keepInside)
    for (int c = column + 1; c < column + width - 1; ++c) grid.Put(c, row, Cell{fill, attribute});
  grid.Put(column + width - 1, row, Cell{right, attribute});
}

// Only attributes change, so the characters under the shadow stay readable; a box at column 10,
// row 5, 20 wide and 4 high recolours columns 30-31 of rows 6-8 and columns 12-31 of row 9.
void DrawShadow(int column, int row, int width, int height) {
  CellGrid& grid = ScreenGrid();
  uint8_t shadow = ColourAttributeOf(role::kShadow);
  for (int r = row + 1; r < row + height; ++r) {
    grid.PutAttribute(column + width, r, shadow);
    grid.PutAttribute(column + width + 1, r, shadow);
  }
  for (int c = column + 2; c <= column + width + 1; ++c) grid.PutAttribute(c, row + height, shadow);
}

}  // namespace

void FrameStyleSelect(uint8_t style) {
  if (style > frame::kDouble) return;
  std::copy(std::begin(kStyles[style]), std::end(kStyles[style]), g_frame);
}

uint8_t FrameChar(frame::Part part) { return g_frame[part]; }

std::string FrameSeparator(int width) {
  std::string row(static_cast<size_t>(std::max(width, 2)), static_cast<char>(g_frame[frame::kHorizontal]));
  row.front() = static_cast<char>(g_frame[frame::kTeeRight]);
  row.back() = static_cast<char>(g_frame[frame::kTeeLeft]);
  return row;
}

void BoxDraw(int column, int row, int width, int height, bool keepInside, bool shadow) {
  using namespace frame;
  width = std::max(width, 2);
  height = std::max(height, 2);
  uint8_t line = g_frame[kHorizontal], side = g_frame[kVertical];
  DrawRow(column, row, width, g_frame[kTopLeft], line, g_frame[kTopRight], false);
  for (int r = row + 1; r < row + height - 1; ++r)
    DrawRow(column, r, width, side, ' ', side, keepInside);
  DrawRow(column, row + height - 1, width, g_frame[kBottomLeft], line, g_frame[kBottomRight], false);
  if (shadow) DrawShadow(column, row, width, height);
}

void BoxOpen(uint8_t role, uint8_t style, int column, int row, int width, int height) {
  ColourSelect(role);
  FrameStyleSelect(style);
  BoxDraw(column, row, width, height, false, true);
}

void BoxFrameActive(int column, int row, int width, int height) {
  ColourSelect(role::kFrameActive);
  BoxDraw(column, row, width, height, true, true);
}

void BoxFrameInactive(int column, int row, int width, int height) {
  ColourSelect(role::kFrameInactive);
  BoxDraw(column, row, width, height, true, true);
}

}  // namespace korv
