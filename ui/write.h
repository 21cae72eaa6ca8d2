// Writing characters and attributes into the screen grid. Texts are CP437 bytes. A text runs
// on into the next row at the right edge and stops at the end of the grid.
#pragma once
#include <cstdint>
#include <string_view>

namespace korv {

void WriteGoto(int column, int row);
int WhereColumn();
int WhereRow();

// Writes at the write position in the current attribute and advances the position.
void WriteText(std::string_view text);
void WriteTextColour(uint8_t role, std::string_view text);
void WriteAt(int column, int row, std::string_view text);
void WriteAtColour(int column, int row, uint8_t role, std::string_view text);

// Changes only the attributes of count cells.
void Recolour(int column, int row, int count, uint8_t role);
// Fills a rectangle in the current attribute; left and top count from 0.
void FillRect(int left, int top, int width, int height, uint8_t character);
// Moves rows 2..height of the rectangle up by one; the last row keeps its cells.
void ScrollUpOne(int column, int row, int width, int height);

}  // namespace korv
