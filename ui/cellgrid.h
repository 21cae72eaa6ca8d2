// The screen as a grid of (CP437 character, attribute) cells with 1-based columns and rows.
// Every access is clipped: cells outside the grid are never touched.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace korv {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const Cell&) const = default;
};

class CellGrid {
 public:
  CellGrid() = default;
  CellGrid(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  bool Inside(int column, int row) const;

  // A cell outside the grid reads as a blank.
  Cell At(int column, int row) const;
  void Put(int column, int row, Cell cell);
  void PutAttribute(int column, int row, uint8_t attribute);

  // Cells by index, (row - 1) * columns + (column - 1), for writes that run on across rows.
  int CellCount() const { return columns_ * rows_; }
  void PutAt(int index, Cell cell);
  void PutAttributeAt(int index, uint8_t attribute);

  // The characters of count cells starting at column, row (clipped to the row).
  std::string Text(int column, int row, int count) const;

  bool operator==(const CellGrid&) const = default;

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace korv
