// Rewriting a message base's files: every new file is written whole under a work name and
// flushed, then the set takes the base's names in one swap through the base's intent file. A
// kill at any moment leaves the old base or the new one; whoever opens the base next completes
// a swap that was interrupted (roll forward).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/window_read.h"
#include "platform/swap.h"

namespace korv {

// The intent file of a swap of the base's files, beside them.
std::string BaseSwapIntent(std::string_view base);
// Completes a swap of the base's files that was interrupted, logging one line. False when an
// interrupted swap could not be completed (reported): the base must not be used then.
bool BaseCompleteSwap(std::string_view base);

class BaseRewrite {
 public:
  explicit BaseRewrite(std::string base) : base_(std::move(base)) {}
  BaseRewrite(const BaseRewrite&) = delete;
  BaseRewrite& operator=(const BaseRewrite&) = delete;
  // Descriptors close here, so a lock taken on a new file lasts as long as the rewrite.
  ~BaseRewrite();

  // Creates (empty) the base's work file of one extension that is to replace the base's file of
  // another (".$SD" for ".SQD"); its descriptor, or -1 with errno set. Only the pairs of the
  // base's rewrites are known. A locked work file is locked the moment it exists, so nobody
  // stores into it.
  int Create(std::string_view workExt, std::string_view targetExt, bool locked = false);
  // Creates a work file, writes all bytes and flushes them; false with errno set.
  bool WriteWhole(std::string_view workExt, std::string_view targetExt, std::string_view bytes, bool locked = false);
  // Forces the data of every work file to disk; false with errno set.
  bool Flush();
  // The swap. When it fails before the intent file is whole nothing was renamed, and the work
  // files are removed; after that they stay for the next open to finish the job.
  bool Commit(SwapFailure& failure);
  // Removes the work files (an abandoned rewrite).
  void Discard();
  // What the last failed create, write or flush of a work file was: the file and why.
  const std::string& Problem() const { return problem_; }
  // A write of the last created work file failed (errno set), written by the caller; false.
  bool WriteFailed() { return Failed(work_.empty() ? base_ : work_.back().name); }

 private:
  struct Work {
    std::string name, target;
    int fd;
  };
  void CloseAll();
  bool Failed(const std::string& file);

  std::string base_;
  std::vector<Work> work_;
  std::string problem_;
};

// Writes a new file from bytes of its own and ranges of an old one, through two large buffers,
// so that neighbouring ranges cost no read or write of their own.
class RangeCopy {
 public:
  RangeCopy(int from, int to);
  // Bytes of the new file's own.
  bool Add(const void* bytes, size_t count);
  // The old file's bytes at [offset, offset + length).
  bool Append(uint64_t offset, uint64_t length);
  // The old file's count bytes at offset (at most a window), read through the same window;
  // valid until the next call. Null when they cannot be read, as a failed read.
  const uint8_t* Read(uint64_t offset, size_t count);
  // Writes what is gathered.
  bool Flush();
  // The last failure was a read of the old file (errno 0 when it ended first), not a write.
  bool ReadFailed() const { return readFailed_; }

 private:
  bool Full();

  int to_;
  WindowRead from_;
  std::string out_;
  bool readFailed_ = false;
};

}  // namespace korv
