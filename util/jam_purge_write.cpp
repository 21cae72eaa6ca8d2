#include "util/jam_purge_write.h"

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

// The new .JDX in memory, where each kept message's text goes in the new .JDT, and the old texts
// in the order of the new .JDT. The new .JHR is copied through from the old one.
struct NewBase {
  std::string jdx;
  std::vector<uint32_t> textAt;  // by kept message
  std::vector<TextRun> texts;
  uint64_t jhrSize = jambase::kSize, textSize = 0;
};

// Texts that follow each other in the old file are copied as one.
void AddText(NewBase& n, uint64_t offset, uint64_t length) {
  n.textSize += length;
  if (length == 0) return;
  if (!n.texts.empty() && n.texts.back().offset + n.texts.back().length == offset) n.texts.back().length += length;
  else n.texts.push_back({offset, length});
}

NewBase Build(JamBase& old, const JamPurgePlan& plan) {
  NewBase n;
  JamIndexBuilder index(plan.baseNumber, old.AreaName());
  n.textAt.reserve(plan.kept.size());
  for (const JamPurgeKept& k : plan.kept) {
    index.Add(k.number, k.receiverCrc, uint32_t(n.jhrSize));
    n.jhrSize += jamhdr::kSize + k.subfieldLength;
    n.textAt.push_back(uint32_t(n.textSize));
    AddText(n, k.textOffset, k.textLength);
  }
  n.jdx = std::move(index.Bytes());
  return n;
}

bool WriteFlushed(int fd, const std::string& bytes) {
  return WriteAll(fd, bytes.data(), bytes.size()) && FlushFd(fd);
}

class Writer {
 public:
  Writer(JamBase& old, const JamPurgePlan& plan, Progress& progress)
      : old_(old), plan_(plan), area_(old.AreaName()), progress_(progress), new_(Build(old, plan)) {}
  JamPurgeResult Run();
  uint64_t Size() const { return new_.jhrSize + new_.textSize + new_.jdx.size(); }

 private:
  bool CopyHeaders(int jhr, bool& readFailed);
  JamPurgeResult CopyTexts(int jdt);
  bool Commit();
  JamPurgeResult Report(int err, const std::string& text);

  JamBase& old_;
  const JamPurgePlan& plan_;
  const std::string area_;
  Progress& progress_;
  NewBase new_;
  BaseRewrite rewrite_{old_.Base()};
};

// The new base header, then every kept header with its new text offset and its subfields.
bool Writer::CopyHeaders(int jhr, bool& readFailed) {
  JamBaseHeader base = old_.Header();
  base.SetDword(jambase::ModCounter, base.Dword(jambase::ModCounter) + plan_.passes);
  base.SetDword(jambase::ActiveMsgs, uint32_t(plan_.kept.size()));
  base.SetDword(jambase::BaseMsgNum, plan_.baseNumber);
  RangeCopy copy(old_.Jhr(), jhr);
  bool ok = copy.Add(base.bytes.data(), base.bytes.size());
  for (size_t i = 0; i < plan_.kept.size() && ok; ++i) {
    const JamPurgeKept& k = plan_.kept[i];
    const uint8_t* bytes = copy.Read(k.headerOffset, jamhdr::kSize);
    if (!bytes) break;
    JamMsgHeader h;
    std::copy_n(bytes, jamhdr::kSize, h.bytes.begin());
    h.SetDword(jamhdr::TextOffset, new_.textAt[i]);
    ok = copy.Add(h.bytes.data(), h.bytes.size()) && copy.Append(uint64_t{k.headerOffset} + jamhdr::kSize, k.subfieldLength);
  }
  readFailed = copy.ReadFailed();
  if (readFailed && errno == 0) errno = EIO;  // the old file ended early
  return !readFailed && ok && copy.Flush() && FlushFd(jhr);
}

// The new .JHR is locked the moment it exists, and the old base stays locked throughout, so no
// message can be stored into either while the names change hands.
JamPurgeResult Writer::Run() {
  int fd[3];
  const char* work[3][2] = {{".$$H", ".JHR"}, {".$$T", ".JDT"}, {".$$I", ".JDX"}};
  for (int i = 0; i < 3; ++i) {
    fd[i] = rewrite_.Create(work[i][0], work[i][1], i == 0);
    if (fd[i] < 0) return Report(errno, "[JAM] Unable to create new base for " + area_);
  }
  bool readFailed = false;
  if (!CopyHeaders(fd[0], readFailed)) {
    if (!readFailed) return Report(errno, "[JAM] Error writing to new areabase files in " + area_);
    const int err = errno;
    rewrite_.Discard();
    ReportDosError(DosErrorFromErrno(err), "[JAM] Unable to access " + area_);
    return JamPurgeResult::Failed;
  }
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

JamPurgeResult JamWritePurged(JamBase& old, const JamPurgePlan& plan, Progress& progress, uint64_t& newSize) {
  Writer w(old, plan, progress);
  JamPurgeResult result = w.Run();
  newSize = w.Size();
  return result;
}

}  // namespace korv::util
