/*
 * Stores the screen as a row-major vector of cells and clips every access against the 1-based
 * bounds, so callers may draw partly off the grid without checking. Coordinate access goes through
 * Inside, and index access is checked against CellCount.
 */
#include "ui/cellgrid.h"

namespace korv {

// Negative sizes become 0, so a grid built with -5 columns holds no cells and every access does
// nothing.
CellGrid::CellGrid(int columns, int rows)
    : columns_(columns > 0 ? columns : 0),
      rows_(rows > 0 ? rows : 0),
      cells_(static_cast<size_t>(columns_ * rows_)) {}

bool CellGrid::Inside(int column, int row) const {
  return column >= 1 && column <= columns_ && row >= 1 && row <= rows_;
}

Cell CellGrid::At(int column, int row) const {
  if (!Inside(column, row)) return Cell{};
  // Row-major layout: on an 80-column grid, column 3 of row 2 is index (2-1)*80 + 3-1 = 82.
  return cells_[static_cast<size_t>((row - 1) * columns_ + column - 1)];
}

void CellGrid::Put(int column, int row, Cell cell) {
  if (Inside(column, row)) cells_[static_cast<size_t>((row - 1) * columns_ + column - 1)] = cell;
}

void CellGrid::PutAttribute(int column, int row, uint8_t attribute) {
  if (Inside(column, row))
    cells_[static_cast<size_t>((row - 1) * columns_ + column - 1)].attribute = attribute;
}

void CellGrid::PutAt(int index, Cell cell) {
  if (index >= 0 && index < CellCount()) cells_[static_cast<size_t>(index)] = cell;
}

void CellGrid::PutAttributeAt(int index, uint8_t attribute) {
  if (index >= 0 && index < CellCount()) cells_[static_cast<size_t>(index)].attribute = attribute;
}

std::string CellGrid::Text(int column, int row, int count) const {
  std::string out;
  for (int c = column; c < column + count && c <= columns_; ++c)
    if (Inside(c, row)) out += static_cast<char>(At(c, row).character);
  return out;
}

}  // namespace korv
