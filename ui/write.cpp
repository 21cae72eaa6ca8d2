/*
 * Keeps one write position as a linear cell index, so each write continues where the last one
 * ended and runs past a row's end into the next row. Positions are 1-based, but FillRect takes
 * 0-based offsets.
 */
#include "ui/write.h"

#include "ui/colours.h"
#include "ui/screen.h"

namespace korv {

namespace {

// With 80 columns, WriteGoto(5, 2) stores 84; WhereColumn gives 84 % 80 + 1 = 5 and WhereRow gives
// 84 / 80 + 1 = 2.
int g_position = 0;  // (row - 1) * columns + (column - 1)

int IndexOf(int column, int row) { return (row - 1) * ScreenColumns() + (column - 1); }

}  // namespace

void WriteGoto(int column, int row) { g_position = IndexOf(column, row); }

int WhereColumn() {
  int columns = ScreenColumns();
  // With no columns, both this and WhereRow report 1.
  return columns > 0 ? g_position % columns + 1 : 1;
}

int WhereRow() {
  int columns = ScreenColumns();
  return columns > 0 ? g_position / columns + 1 : 1;
}

void WriteText(std::string_view text) {
  CellGrid& grid = ScreenGrid();
  uint8_t attribute = ColourAttribute();
  // Every character takes the current colour's attribute as it stands when the call starts.
  for (char c : text) grid.PutAt(g_position++, Cell{static_cast<uint8_t>(c), attribute});
}

void WriteTextColour(uint8_t role, std::string_view text) {
  ColourSelect(role);
  WriteText(text);
}

void WriteAt(int column, int row, std::string_view text) {
  WriteGoto(column, row);
  WriteText(text);
}

void WriteAtColour(int column, int row, uint8_t role, std::string_view text) {
  ColourSelect(role);
  WriteAt(column, row, text);
}

void Recolour(int column, int row, int count, uint8_t role) {
  CellGrid& grid = ScreenGrid();
  uint8_t attribute = ColourAttributeOf(role);
  int start = IndexOf(column, row);
  // Only attributes change: the characters stay, and the current colour is not selected.
  for (int i = 0; i < count; ++i) grid.PutAttributeAt(start + i, attribute);
}

void FillRect(int left, int top, int width, int height, uint8_t character) {
  CellGrid& grid = ScreenGrid();
  Cell cell{character, ColourAttribute()};
  // FillRect(0, 0, 80, 25, c) fills columns 1 to 80 of rows 1 to 25.
  for (int r = top + 1; r <= top + height; ++r)
    for (int c = left + 1; c <= left + width; ++c) grid.Put(c, r, cell);
}

// Each row takes the cells of the row below it; the bottom row keeps its old cells.
void ScrollUpOne(int column, int row, int width, int height) {
  CellGrid& grid = ScreenGrid();
  for (int r = row; r < row + height - 1; ++r)
    for (int c = column; c < column + width; ++c)
      if (grid.Inside(c, r + 1)) grid.Put(c, r, grid.At(c, r + 1));
}

}  // namespace korv

