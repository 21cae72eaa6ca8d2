/*
 * Begin decides once whether a wait box is shown, a screen backend being present and not headless,
 * and whether keys are swallowed; Pause drains keys only when both hold; End restores the screen
 * under the box.
 */
#include "util/lockwait_view.h"

#include "core/log.h"
#include "ui/areas.h"
#include "ui/dialogs.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "ui/screen_backend.h"

namespace korv::util {

void ScreenLockWaitView::Begin(BaseType base, std::string_view waiting) {
  boxOpen_ = ScreenBackendCurrent() != nullptr && !ScreenHeadless();
  swallowKeys_ = base == BaseType::Squish;
  if (boxOpen_) WaitBoxOpen(waiting);
  else LogTimed(waiting);
}

void ScreenLockWaitView::Pause() {
  if (swallowKeys_ && boxOpen_)
    while (KeyWaiting()) KeyRead();
}

void ScreenLockWaitView::End() {
  if (boxOpen_) AreaRestore();
  boxOpen_ = false;
}

}  // namespace korv::util
