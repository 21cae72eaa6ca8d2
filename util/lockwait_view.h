// The window krvutil shows while it waits for a message base's lock.
#pragma once
#include "msgbase/baselock.h"

namespace korv::util {

// The waiting text in a wait box while the screen is visible; in the log otherwise.
class ScreenLockWaitView final : public LockWaitView {
 public:
  void Begin(std::string_view waiting) override;
  void Pause(bool swallowKeys) override;
  void End() override;

 private:
  bool boxOpen_ = false;
};

}  // namespace korv::util
