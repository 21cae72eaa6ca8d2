/*
 * Shows modal notice boxes. Each public function works out a row that places its box near the
 * middle of the screen, then passes ShowUntilKey a lambda that writes the text at fixed columns
 * inside the box. ShowUntilKey saves the colour, the key-help row and the screen area, draws,
 * waits for one key and restores all three, so the caller's screen looks as it did before.
 */
#include "shell/notices.h"

#include <string>

#include "runtime/version.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/screen.h"
#include "ui/write.h"

namespace korv {

namespace {

// Draws a box, waits for any key and removes the box again.
template <typename Draw>
void ShowUntilKey(uint8_t role, uint8_t style, int column, int row, int width, int height, Draw draw) {
  uint8_t saved = ColourRole();
  KeyHelpSave();
  KeyHelpShow(" Press any key to continue...");
  // AreaSave must come before BoxOpen so that AreaRestore takes the box away again; the restores
  // run in the reverse order of the saves.
  AreaSave(column, row, width, height);
  BoxOpen(role, style, column, row, width, height);
  draw();
  KeyRead();
  AreaRestore();
  KeyHelpRestore();
  ColourSelect(saved);
}

}  // namespace

void ReleaseNoticeShow() {
  // Half the screen height minus five places the ten-row box near the middle: on 25 rows it starts
  // at row 7.
  const int row = ScreenRows() / 2 - 5;
  ShowUntilKey(role::kFrameActive, frame::kDouble, 10, row, 61, 10, [row] {
    WriteAtColour(12, row + 1, role::kField, std::string(kProductName) + " " + kVersion);
    WriteAt(12, row + 3, "This program is a gamma release, and should be treated");
    WriteAt(12, row + 4, "as such. The program should be compatible and stable to");
    WriteAt(12, row + 5, "a great extend. You are strongly encouraged to send a");
    WriteAt(12, row + 6, "detailed report of any problems to the authors.");
    WriteAt(12, row + 8, "There must be a limit to the number of features..");
  });
}

void AboutBoxShow(std::string_view title) {
  const int row = ScreenRows() / 2 - 5;
  // The about box is 38 columns wide from column 21, and its text starts two columns inside the
  // frame.
  ShowUntilKey(role::kWindow, frame::kSingle, 21, row, 38, 11, [row, title] {
    WriteAt(23, row + 1, title);
    WriteAt(23, row + 2, std::string("Version number ") + kVersion);
    WriteAt(23, row + 3, std::string("Compiled at ") + kCompileStamp);
    WriteAt(23, row + 5, "Maintenance of the message bases");
    WriteAt(23, row + 6, "and databases of the Korvane gateway.");
    WriteAt(23, row + 8, "Written by the Korvane developers.");
  });
}

}  // namespace korv
