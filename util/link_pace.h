// The pace of a linking pass: the window's this-area counter and the Esc key are brought up to
// date at the first message and then every 1024 instead of for each one. Polling the terminal costs a system call
// and the window is shown at most 25 times a second, so a pass over 100,000 messages would
// otherwise spend most of its time on them; an Esc still stops it within a millisecond.
#pragma once
#include <cstdint>

#include "util/progress.h"

namespace korv::util {

class LinkPace {
 public:
  enum Counter { kItems, kDone };
  LinkPace(Progress& progress, Counter counter) : progress_(progress), counter_(counter) {}
  ~LinkPace() { Show(); }
  LinkPace(const LinkPace&) = delete;
  LinkPace& operator=(const LinkPace&) = delete;

  // Counts one message; true when the user pressed Esc.
  bool Step() {
    ++pending_;
    if (steps_++ % kEvery != 0) return false;
    Show();
    return progress_.EscPressed();
  }
  // Counts one message without reading the keyboard.
  void Count() {
    if (++pending_ >= kEvery) Show();
  }
  // Shows what was counted so far.
  void Show() {
    if (pending_ == 0) return;
    if (counter_ == kItems) progress_.ThisArea(progress_.Done(), progress_.Items() + pending_);
    else progress_.ThisArea(progress_.Done() + pending_, progress_.Items());
    pending_ = 0;
  }

 private:
  static constexpr uint32_t kEvery = 1024;
  Progress& progress_;
  Counter counter_;
  uint32_t pending_ = 0, steps_ = 0;
};

}  // namespace korv::util
