#include "shell/logwindow.h"

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "core/log.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv {

namespace {

constexpr int kTextWidth = 78;
int g_height = 0;

// The text rows are R-H-1 .. R-2, columns 2..79: scroll them up and write at the bottom.
void ShowLine(std::string_view text) {
  const int rows = ScreenRows();
  ScrollUpOne(2, rows - g_height - 1, kTextWidth, g_height);
  WriteAtColour(2, rows - 2, role::kItem, FitRight(text, kTextWidth));
}

// Without a terminal the window's lines go to standard output, for cron mails and scripts.
void PrintLine(std::string_view text) { ConsoleWrite(std::string(text) + "\n"); }

}  // namespace

void LogWindowOpen(int height) {
  if (ScreenHeadless()) {
    LogSetWindow(PrintLine);
    return;
  }
  g_height = height < 1 ? 1 : height;
  const int rows = ScreenRows();
  uint8_t saved = ColourRole();
  ColourSelect(role::kWindow);
  FrameStyleSelect(frame::kSingle);
  BoxDraw(1, rows - g_height - 2, 80, g_height + 2, false, false);
  WriteAt(2, rows - g_height - 2, " Log ");
  ColourSelect(saved);
  LogSetWindow(ShowLine);
}

void LogWindowOff() { LogSetWindow(nullptr); }


}  // namespace korv
