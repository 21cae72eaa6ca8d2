/*
 * Shows a framed progress window with six labelled rows. Each setter writes its value at column 20
 * and flushes the screen at most every 40 ms. When headless and a status line is wanted, the same
 * counters also go to a one-line status line, starting 2 s into the run and refreshed every 200
 * ms. The destructor clears that line if it was shown, flushes, and restores the saved screen area
 * and key help.
 */
#include "util/progress.h"

#include <chrono>
#include <cmath>

#include "platform/statusline.h"
#include "runtime/multitasker.h"
#include "ui/areas.h"
#include "ui/colours.h"
#include "ui/frames.h"
#include "ui/keyboard.h"
#include "ui/keyhelp.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "core/text.h"
#include "ui/write.h"

namespace korv::util {

namespace {

constexpr int kLeft = 5, kTop = 5, kWidth = 70, kHeight = 8, kValues = 20;
// The counter on standard error starts after a run has lasted a while and changes a few times a second.
constexpr std::chrono::milliseconds kStatusAfter{2000}, kStatusEvery{200};
constexpr const char* kLabels[] = {"Area name  :", "Area type  :", "Area count :",
                                   "Total Msgs :", "This Area  :", "Status     :"};

std::string WithPercent(uint32_t done, uint32_t total) {
  std::string s = std::to_string(done) + "/" + std::to_string(total);
  // A zero total shows only "done/total", with no percent.
  if (total) s += " (" + std::to_string(std::lround(100.0 * done / total)) + "%)";
  return s;
}

}  // namespace

// The status line is used only when there is no screen and one is wanted.
Progress::Progress(std::string_view title) : title_(Trim(title)), statusLine_(ScreenHeadless() && StatusLineWanted()) {
  KeyHelpSave();
  KeyHelpShow(" ^Esc~ Abort");
  AreaSave(kLeft, kTop, kWidth, kHeight);
  BoxOpen(role::kWindow, frame::kSingle, kLeft, kTop, kWidth, kHeight);
  WriteAt(7, kTop, title);
  for (int i = 0; i < 6; ++i) WriteAt(7, 6 + i, kLabels[i]);
  ScreenFlush();
}

Progress::~Progress() {
  if (statusShown_) StatusLineClear();
  ScreenFlush();
  AreaRestore();
  KeyHelpRestore();
}

// Counters change for every message; the terminal is brought up to date at most 25 times a second.
void Progress::Value(int row, std::string_view text, int width) {
  WriteAt(kValues, row, PadRight(text, width));
  auto now = std::chrono::steady_clock::now();
  if (statusLine_) ShowStatusLine(now);
  // The value is always written to the screen; only the flush is skipped, so a skipped value
  // appears on the next flush or in the destructor's.
  if (now - lastFlush_ < std::chrono::milliseconds(40)) return;
  lastFlush_ = now;
  ScreenFlush();
}

void Progress::ShowStatusLine(std::chrono::steady_clock::time_point now) {
  // Nothing shows before kStatusAfter has passed since construction, or within kStatusEvery of the
  // last line.
  if (now - started_ < kStatusAfter || now - lastStatus_ < kStatusEvery) return;
  lastStatus_ = now;
  statusShown_ = true;
  StatusLineShow(title_ + ": area " + areaCount_ + "  " + name_ + "  " +
                 (items_ ? WithPercent(done_, items_) : std::to_string(done_)));
}

void Progress::AreaName(std::string_view name) {
  name_ = name;
  Value(6, FitRight(name, 53), 53);
}
void Progress::AreaType(std::string_view type) { Value(7, type, 11); }
void Progress::Status(std::string_view status) { Value(11, status, 17); }

void Progress::AreaCount(uint32_t counted, uint32_t total) {
  // A zero total shows the plain count.
  areaCount_ = total ? WithPercent(counted, total) : std::to_string(counted);
  Value(8, areaCount_, 20);
}

void Progress::AddTotalMessages(uint32_t n) {
  totalMessages_ += n;
  Value(9, std::to_string(totalMessages_), 5);
}

void Progress::ThisArea(uint32_t done, uint32_t items) {
  done_ = done;
  items_ = items;
  Value(10, items ? WithPercent(done, items) : std::to_string(done), 20);
}

bool Progress::EscPressed(bool giveUpSlice) {
  if (giveUpSlice) GiveUpTimeSlice();
  // A waiting key that is not Esc is read and discarded.
  return KeyWaiting() && KeyRead() == key::kEsc;
}

// Esc is checked first, so a waiting key is consumed even when an interrupt is pending.
bool Progress::StopRequested(bool giveUpSlice) { return EscPressed(giveUpSlice) || InterruptRequested(); }

}  // namespace korv::util
