// What Squish and JAM bases share: the byte-0 lock with bounded retries and its window, and
// the completion of a file swap that was interrupted.
#pragma once
#include <string>
#include <string_view>

namespace korv {

struct LockRetry {
  int retries;          // tries after the first refusal
  int pauseMs;          // between two tries
  bool swallowKeys;     // keys pressed meanwhile are read and ignored
  std::string waiting;  // the window's text while retrying
};

// Takes the lock on byte 0 of fd, retrying while another program holds it. While retrying a
// window shows the waiting text (without a visible screen the text goes to the log).
bool LockWithRetries(int fd, const LockRetry& retry);

// The intent file of a swap of the base's files (purge, renumbering), beside them.
std::string BaseSwapIntent(std::string_view base);
// Completes a swap of the base's files that was interrupted, logging one line. False when
// an interrupted swap could not be completed (reported): the base must not be used then.
bool BaseCompleteSwap(std::string_view base);

}  // namespace korv
