// A wait box with a progress bar that moves only when its percentage changes, so a long run
// is not slowed by drawing. The caller removes the box with AreaRestore.
#pragma once
#include <cstdint>
#include <string>

#include "ui/dialogs.h"

namespace korv {

class WaitBar {
 public:
  // Opens the wait box: the text, then the bar, which starts at column (the caller's count).
  WaitBar(const std::string& text, int column, uint32_t total) : column_(column), total_(total) {
    WaitBoxOpen(text + std::string(10, '\xB0') + " (0%)  ");
  }
  void Show(uint32_t done) {
    const uint32_t p = total_ == 0 ? 100 : uint32_t(uint64_t(done) * 100 / total_);
    if (p != shown_) ProgressShow(column_, int32_t(done), int32_t(total_)), shown_ = p;
  }

 private:
  int column_;
  uint32_t total_;
  uint32_t shown_ = 101;
};

}  // namespace korv
