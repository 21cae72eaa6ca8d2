// The window krvutil shows while it waits for a message base's lock.
#pragma once
#include "msgbase/baselock.h"

namespace korv::util {

// The waiting text in a wait box while the screen is visible; in the log otherwise. Keys pressed
// while a Squish base is awaited are read and ignored, so they do not act after the wait.
class ScreenLockWaitView final : public LockWaitView {
 public:
  void Begin(BaseType base, std::string_view waiting) override;
  void Pause() override;
  void End() override;

 private:
  bool boxOpen_ = false;
  bool swallowKeys_ = false;
};

}  // namespace korv::util
