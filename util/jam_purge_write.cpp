#include "util/jam_purge_write.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "msgbase/base_rewrite.h"
#include "msgbase/jam_index.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv::util {

namespace {

constexpr size_t kEscEvery = 1024;     // texts copied between two looks at the keyboard

struct TextRun {
  uint64_t offset, length;  // in the old .JDT
};

// The new .JHR and .JDX in memory, and the old texts in the order of the new .JDT.
struct NewBase {
  std::string jhr, jdx;
  std::vector<TextRun> texts;
  uint64_t textSize = 0;
};

// Texts that follow each other in the old file are copied as one.
void AddText(NewBase& n, uint64_t offset, uint64_t length) {
  n.textSize += length;
  if (length == 0) return;
  if (!n.texts.empty() && n.texts.back().offset + n.texts.back().length == offset) n.texts.back().length += length;
  else n.texts.push_back({offset, length});
}

NewBase Build(JamBase& old, std::span<const uint8_t> jhr, const JamPurgePlan& plan) {
  NewBase n;
  JamBaseHeader base = old.Header();
  base.SetDword(jambase::ModCounter, base.Dword(jambase::ModCounter) + plan.passes);
  base.SetDword(jambase::ActiveMsgs, uint32_t(plan.kept.size()));
  base.SetDword(jambase::BaseMsgNum, plan.baseNumber);
  n.jhr.assign(reinterpret_cast<const char*>(base.bytes.data()), base.bytes.size());
  JamIndexBuilder index(plan.baseNumber, old.AreaName());
  for (const JamPurgeKept& k : plan.kept) {
    JamMsgHeader h;
    std::copy_n(jhr.begin() + k.headerOffset, jamhdr::kSize, h.bytes.begin());
    index.Add(k.number, k.receiverCrc, uint32_t(n.jhr.size()));
    const uint64_t textAt = n.textSize;
    AddText(n, h.Dword(jamhdr::TextOffset), h.Dword(jamhdr::TextLength));
    h.SetDword(jamhdr::TextOffset, uint32_t(textAt));
    n.jhr.append(reinterpret_cast<const char*>(h.bytes.data()), h.bytes.size());
    n.jhr.append(reinterpret_cast<const char*>(jhr.data()) + k.headerOffset + jamhdr::kSize,
                 h.Dword(jamhdr::SubfieldLength));
  }
  n.jdx = std::move(index.Bytes());
  return n;
}

bool WriteFlushed(int fd, const std::string& bytes) {
  return WriteAll(fd, bytes.data(), bytes.size()) && FlushFd(fd);
}

class Writer {
 public:
  Writer(JamBase& old, std::span<const uint8_t> jhr, const JamPurgePlan& plan, Progress& progress)
      : old_(old), area_(old.AreaName()), progress_(progress), new_(Build(old, jhr, plan)) {}
  JamPurgeResult Run();
  uint64_t Size() const { return new_.jhr.size() + new_.textSize + new_.jdx.size(); }

 private:
  JamPurgeResult CopyTexts(int jdt);
  bool Commit();
  JamPurgeResult Report(int err, const std::string& text);

  JamBase& old_;
  const std::string area_;
  Progress& progress_;
  NewBase new_;
  BaseRewrite rewrite_{old_.Base()};
};

// The new .JHR is locked the moment it exists, and the old base stays locked throughout, so no
// message can be stored into either while the names change hands.
JamPurgeResult Writer::Run() {
  int fd[3];
  const char* work[3][2] = {{".$$H", ".JHR"}, {".$$T", ".JDT"}, {".$$I", ".JDX"}};
  for (int i = 0; i < 3; ++i) {
    fd[i] = rewrite_.Create(work[i][0], work[i][1], i == 0);
    if (fd[i] < 0) return Report(errno, "[JAM] Unable to create new base for " + area_);
  }
  if (!WriteFlushed(fd[0], new_.jhr)) return Report(errno, "[JAM] Error writing to new areabase files in " + area_);
  if (JamPurgeResult copied = CopyTexts(fd[1]); copied != JamPurgeResult::Purged) return copied;
  if (!WriteFlushed(fd[2], new_.jdx)) return Report(errno, "[JAM] Error writing new index entry for " + area_);
  return Commit() ? JamPurgeResult::Purged : JamPurgeResult::Failed;
}

JamPurgeResult Writer::CopyTexts(int jdt) {
  RangeCopy copy(old_.Jdt(), jdt);
  bool copied = true;
  for (size_t i = 0; i < new_.texts.size() && copied; ++i) {
    if (i % kEscEvery == 0 && progress_.EscPressed()) {
      rewrite_.Discard();
      return JamPurgeResult::Aborted;
    }
    copied = copy.Append(new_.texts[i].offset, new_.texts[i].length);
  }
  // A text that could not be read leaves the old base as it is.
  if (copied && copy.Flush() && FlushFd(jdt)) return JamPurgeResult::Purged;
  rewrite_.Discard();
  LogTimed("[JAM] Error copying to new base for " + area_);
  return JamPurgeResult::Failed;
}

bool Writer::Commit() {
  SwapFailure failure;
  if (rewrite_.Commit(failure)) return true;
  ReportDosError(DosErrorFromErrno(failure.err, IoDirection::Write),
                 "[JAM] Error while putting new base in place for " + area_);
  LogIndented(failure.Describe());
  return false;
}

// The work files go before the report, which ends the program when the disk is full.
JamPurgeResult Writer::Report(int err, const std::string& text) {
  rewrite_.Discard();
  ReportDosError(DosErrorFromErrno(err, IoDirection::Write), text);
  return JamPurgeResult::Failed;
}

}  // namespace

JamPurgeResult JamWritePurged(JamBase& old, std::span<const uint8_t> jhr, const JamPurgePlan& plan,
                              Progress& progress, uint64_t& newSize) {
  Writer w(old, jhr, plan, progress);
  JamPurgeResult result = w.Run();
  newSize = w.Size();
  return result;
}

}  // namespace korv::util
