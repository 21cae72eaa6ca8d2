// The progress window of the area maintenance operations and its counters. Without a screen,
// a run that lasts shows them as a one-line counter on a terminal's standard error instead.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/interrupt.h"

namespace korv::util {

class Progress {
 public:
  explicit Progress(std::string_view title);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void AreaName(std::string_view name);
  void AreaType(std::string_view type);  // "Fido *.MSG", "Squish     ", "JAM (Mem) "
  void Status(std::string_view status);  // "Scanning", "Linking ", "Aborted  "
  void AreaCount(uint32_t counted, uint32_t total);
  void AddTotalMessages(uint32_t n);
  uint32_t TotalMessages() const { return totalMessages_; }
  // This area: done of items (items 0: only done is shown).
  void ThisArea(uint32_t done, uint32_t items);
  uint32_t Done() const { return done_; }
  uint32_t Items() const { return items_; }
  void AddDone(uint32_t n = 1) { ThisArea(done_ + n, items_); }
  void AddItem() { ThisArea(done_, items_ + 1); }
  void AddPurgedBytes(uint64_t n) { purgedBytes_ += n; }
  uint64_t PurgedBytes() const { return purgedBytes_; }
  // Gives up the time slice (unless told not to) and reads a waiting key: true for Esc.
  bool EscPressed(bool giveUpSlice = true);
  // Between areas: Esc, or Ctrl+C (SIGINT) since the window opened.
  bool StopRequested(bool giveUpSlice = true);

 private:
  void Value(int row, std::string_view text, int width);
  void ShowStatusLine(std::chrono::steady_clock::time_point now);
  std::string title_, name_, areaCount_;
  uint32_t totalMessages_ = 0, done_ = 0, items_ = 0;
  uint64_t purgedBytes_ = 0;
  std::chrono::steady_clock::time_point lastFlush_{};
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastStatus_{};
  bool statusLine_ = false, statusShown_ = false;
  InterruptScope interrupt_;
};

}  // namespace korv::util
