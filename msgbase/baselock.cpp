/*
 * Takes a base's byte-0 lock: one try, then up to retry.retries more with pauses between. The wait
 * is shown through the single process-wide view set by LockWaitViewSet, or logged once without
 * one.
 */
#include "msgbase/baselock.h"

#include <time.h>

#include "platform/filelock.h"
#include "core/log.h"

namespace korv {

namespace {

LockWaitView* g_view = nullptr;

void Pause(int ms) {
  struct timespec ts {ms / 1000, (ms % 1000) * 1000000L};
  // An interrupted sleep resumes with the time that remained.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace

void LockWaitViewSet(LockWaitView* view) { g_view = view; }

bool LockWithRetries(int fd, const LockRetry& retry) {
  if (LockFirstByte(fd)) return true;
  LockWaitView* view = g_view;
  if (view) view->Begin(retry.base, retry.waiting);
  else LogTimed(retry.waiting);
  bool locked = false;
  for (int i = 0; i < retry.retries && !locked; ++i) {
    Pause(retry.pauseMs);
    if (view) view->Pause();
    locked = LockFirstByte(fd);
  }
  if (view) view->End();
  return locked;
}

}  // namespace korv
