// The byte-0 lock of a Squish or JAM base, with bounded retries.
#pragma once
#include <string>
#include <string_view>

#include "tdb/basetype.h"

namespace korv {

struct LockRetry {
  int retries;          // tries after the first refusal
  int pauseMs;          // between two tries
  BaseType base;        // the format of the base waited for
  std::string waiting;  // the window's text while retrying
};

// How a program shows that it waits for a base's lock: the storage layer knows no screen and no
// keyboard, so a program with one installs a view. Without a view the waiting text goes to the log.
class LockWaitView {
 public:
  virtual ~LockWaitView() = default;
  virtual void Begin(BaseType base, std::string_view waiting) = 0;
  // Between two tries.
  virtual void Pause() = 0;
  virtual void End() = 0;
};
void LockWaitViewSet(LockWaitView* view);

// Takes the lock on byte 0 of fd, retrying while another program holds it.
bool LockWithRetries(int fd, const LockRetry& retry);

}  // namespace korv
