/*
 * Keeps a static last-in first-out stack of screen rectangles. AreaSave copies a clipped
 * rectangle's cells row by row and pushes it; AreaRestore writes the top entry back and pops it,
 * so calls must pair in reverse order.
 */
#include "ui/areas.h"

#include <algorithm>
#include <vector>

#include "ui/screen.h"

namespace korv {

namespace {

struct SavedArea {
  int left, top, right, bottom;  // inclusive, inside the grid
  std::vector<Cell> cells;       // row after row
};

std::vector<SavedArea>& Stack() {
  static std::vector<SavedArea> stack;
  return stack;
}

}  // namespace

void AreaSave(int column, int row, int width, int height) {
  const CellGrid& grid = ScreenGrid();
  // column + width + 1 takes in the shadow. AreaSave(10, 6, 50, 6) saves columns 10-61 and rows
  // 6-12, clipped to the grid.
  SavedArea area{std::max(column, 1), std::max(row, 1),
                 std::min(column + width + 1, grid.Columns()), std::min(row + height, grid.Rows()),
                 {}};
  // max(0, ...) keeps a rectangle clipped to nothing at zero cells.
  area.cells.reserve(size_t(std::max(0, area.right - area.left + 1)) * size_t(std::max(0, area.bottom - area.top + 1)));
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) area.cells.push_back(grid.At(c, r));
  Stack().push_back(std::move(area));
}

void AreaRestore() {
  if (Stack().empty()) return;
  const SavedArea& area = Stack().back();
  CellGrid& grid = ScreenGrid();
  auto cell = area.cells.begin();
  for (int r = area.top; r <= area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) grid.Put(c, r, *cell++);
  Stack().pop_back();
}

int AreaStackDepth() { return static_cast<int>(Stack().size()); }
void AreaStackClear() { Stack().clear(); }

}  // namespace korv
