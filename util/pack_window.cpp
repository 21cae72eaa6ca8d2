/*
 * Draws the pack's check list in a framed window over a saved screen area, one row per PackStep
 * starting at row 7. Mark writes a single character inside a line's brackets, and Status writes
 * right-fitted text in a column that runs to the window's edge. The destructor restores the screen
 * area and the key help saved by the constructor.
 */
#include "util/pack_window.h"

#include <string>

#include "runtime/multitasker.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "platform/interrupt.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace {

constexpr int kLeft = 5, kTop = 4, kWidth = 70, kHeight = 13;
// 5 + 70 - 1 - 45 = 29 characters.
constexpr int kStatusColumn = 45, kStatusWidth = kLeft + kWidth - 1 - kStatusColumn;

constexpr const char* kLines[] = {
    "[ ] Read old areabase data",       "[ ] Remove deleted areas",          "[ ] Sort areabase",
    "[ ] Create new areabase",          "[ ] Create new userbase",           "     [ ] Build subscription list",
    "     [ ] Store user's subscriptions", "     [ ] Subscribe user to areas", "[ ] Pack List Server database",
};

// Step 0 lands on row 7, matching the rows the constructor writes kLines to.
int Row(PackStep step) { return 7 + static_cast<int>(step); }

bool IsSubStep(PackStep step) {
  return step == PackStep::kBuildList || step == PackStep::kStoreSubscriptions || step == PackStep::kSubscribeUser;
}

}  // namespace

PackWindow::PackWindow() {
  KeyHelpSave();
  KeyHelpShow(" ^Esc~ Abort");
  AreaSave(kLeft, kTop, kWidth, kHeight);
  BoxOpen(role::kWindow, frame::kSingle, kLeft, kTop, kWidth, kHeight);
  WriteAt(7, 5, "Pack Databases progress");
  for (int i = 0; i < 9; ++i) WriteAt(7, 7 + i, kLines[i]);
}

PackWindow::~PackWindow() {
  AreaRestore();
  KeyHelpRestore();
}

void PackWindow::Mark(PackStep step, char mark) {
  // Column 8 is inside "[ ]" for lines starting at column 7; sub-step lines are indented five
  // more, to column 13.
  WriteAt(IsSubStep(step) ? 13 : 8, Row(step), std::string(1, mark));
  ScreenFlush();
}

void PackWindow::Status(PackStep step, std::string_view text) {
  WriteAt(kStatusColumn, Row(step), FitRight(text, kStatusWidth));
  ScreenFlush();
}

bool PackWindow::Aborted() {
  GiveUpTimeSlice();
  // A waiting key that is not Esc is read and discarded.
  return InterruptRequested() || (KeyWaiting() && KeyRead() == key::kEsc);
}

}  // namespace korv
