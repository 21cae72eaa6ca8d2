#include "msgbase/baselock.h"

#include <time.h>

#include "platform/filelock.h"
#include "platform/swap.h"
#include "runtime/log.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"

namespace korv {

namespace {

bool ScreenVisible() { return ScreenBackendCurrent() != nullptr && !ScreenHeadless(); }

void Pause(int ms) {
  struct timespec ts {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

bool LockWithRetries(int fd, const LockRetry& retry) {
  if (LockFirstByte(fd)) return true;
  const bool visible = ScreenVisible();
  if (visible) WaitBoxOpen(retry.waiting);
  else LogTimed(retry.waiting);
  bool locked = false;
  for (int i = 0; i < retry.retries && !locked; ++i) {
    Pause(retry.pauseMs);
    if (retry.swallowKeys && visible)
      while (KeyWaiting()) KeyRead();
    locked = LockFirstByte(fd);
  }
  if (visible) AreaRestore();
  return locked;
}

std::string BaseSwapIntent(std::string_view base) { return std::string(base) + ".$$S"; }

bool BaseCompleteSwap(std::string_view base) {
  SwapFailure failure;
  switch (SwapRecover(BaseSwapIntent(base), failure)) {
    case SwapRecovery::NothingToDo: return true;
    case SwapRecovery::Completed:
      LogTimed("Completed the interrupted rewrite of " + std::string(base));
      return true;
    case SwapRecovery::Failed: break;
  }
  LogTimed("Unable to complete the interrupted rewrite of " + std::string(base) + ": " + failure.Describe());
  return false;
}

}  // namespace korv
