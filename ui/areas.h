// Saved screen areas: a last-in first-out stack of grid rectangles, so every window can be
// removed again by restoring exactly the cells it covered.
#pragma once

namespace korv {

// Saves columns column .. column + width + 1 and rows row .. row + height (a window and its
// shadow), clipped to the screen.
void AreaSave(int column, int row, int width, int height);
// Writes the most recently saved area back and drops it; nothing happens when none is saved.
void AreaRestore();
int AreaStackDepth();
void AreaStackClear();

}  // namespace korv
