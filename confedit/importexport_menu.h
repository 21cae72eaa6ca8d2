// The import/export menu's operations: the file name dialog, the group choice, the result list
// and the boxes around each import and export.
#pragma once

namespace korv::confedit {

// Runs the menu item (0 = first item) of the import/export menu.
void ImportExportRun(int item);

}  // namespace korv::confedit
