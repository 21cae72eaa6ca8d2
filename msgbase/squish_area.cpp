/*
 * Keeps one open Squish base: the .SQD descriptor, its header and its index in memory. Open first
 * completes an interrupted swap. Open and OpenExisting then settle purge backups and either create
 * an empty base or go through OpenSettled, which reads the header and, when indexed, checks it and
 * loads the index. Lock takes the byte-0 lock and rereads from disk; Unlock writes a dirty index
 * before releasing. Close clears every field and runs in the destructor.
 */
#include "msgbase/squish_area.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "msgbase/squish_layout.h"
#include "msgbase/baselock.h"
#include "msgbase/base_rewrite.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "tdb/database_records.h"
#include "core/text.h"

namespace korv {

namespace {

constexpr size_t kMaxBasePath = 79;
// The least space one message takes, used to bound how many messages the frame area can hold.
constexpr uint32_t kSmallestMessageFrame = sqframe::kSize + sqmsg::kSize;

// A link field: 0 (none) or an offset inside the frame area.
bool LinkInside(uint32_t link, uint32_t end) { return link == 0 || (link >= sqbase::kSize && link < end); }

}  // namespace

std::string SquishDataFile(std::string_view base) { return std::string(base) + sqext::kData; }
std::string SquishIndexFile(std::string_view base) { return std::string(base) + sqext::kIndex; }

std::string SquishBasePath(const AreaRecord& area) {
  // Trailing blanks go first, then the path is cut to kMaxBasePath characters.
  return TrimRight(area.Text(area::FidoPath)).substr(0, kMaxBasePath);
}

std::string SquishHeaderProblem(const SquishBaseHeader& h, uint64_t fileSize) {
  using namespace sqbase;
  // The first problem found is returned, so later checks rely on end lying between the header size
  // and the file size.
  const uint32_t end = h.Dword(EndFrame);
  if (h.Word(HeaderLength) != kSize) return "header length " + std::to_string(h.Word(HeaderLength));
  if (h.Word(FrameHeaderLength) != sqframe::kSize)
    return "frame header length " + std::to_string(h.Word(FrameHeaderLength));
  if (end < kSize || end > fileSize) return "end of frames " + std::to_string(end) + " outside the file";
  for (uint32_t field : {FirstFrame, LastFrame, FirstFree, LastFree})
    if (!LinkInside(h.Dword(field), end)) return "chain offset " + std::to_string(h.Dword(field)) + " outside the frames";
  if ((h.Dword(FirstFrame) == 0) != (h.Dword(LastFrame) == 0)) return "message chain with one end only";
  if ((h.Dword(FirstFree) == 0) != (h.Dword(LastFree) == 0)) return "free chain with one end only";
  const uint32_t count = h.Dword(NumMsgs);
  // end >= kSize was checked above, so end - kSize cannot wrap.
  if (count > (end - kSize) / kSmallestMessageFrame) return std::to_string(count) + " messages cannot fit";
  if ((count == 0) != (h.Dword(FirstFrame) == 0)) return std::to_string(count) + " messages for the message chain";
  return {};
}

SquishBackups SquishSettleBackups(std::string_view basePath, std::string_view name) {
  const std::string base(basePath), xxd = base + sqext::kBackupData, xxi = base + sqext::kBackupIndex;
  if (!PathExists(xxd) && !PathExists(xxi)) return SquishBackups::None;
  // A data file longer than its header may hold messages that restoring the backups would lose, so
  // the base is refused instead.
  if (FileSize(SquishDataFile(base)) > sqbase::kSize) {
    LogTimed("[Squish] " + SquishDataFile(base) + " holds messages beside " + xxd +
             ", the backup of an interrupted purge; both kept, " + std::string(name) + " skipped");
    return SquishBackups::Kept;
  }
  // Each backup present replaces its live file, data first; a missing backup leaves its live file
  // as it is.
  bool ok = (!PathExists(xxd) || RenameReplace(xxd, SquishDataFile(base))) &&
            (!PathExists(xxi) || RenameReplace(xxi, SquishIndexFile(base)));
  if (!ok) return SquishBackups::Failed;
  LogTimed("Restored " + std::string(name) + " from the backup of an interrupted purge");
  return SquishBackups::Restored;
}

// A creation cut short (a kill, a full disk) leaves a data file without a whole header, or with
// nothing but its header and no index: no message can be in it, and the creation is done again.
bool SquishBase::CreationCutShort(std::string_view base) {
  const uint64_t size = FileSize(SquishDataFile(base));
  return size < sqbase::kSize || (size == sqbase::kSize && !PathExists(SquishIndexFile(base)));
}

SquishOpened SquishBase::Open(const AreaRecord& area) {
  const std::string base = SquishBasePath(area);
  // Same path, already open with its index: the held state, including any lock, is kept.
  if (IsOpen() && indexed_ && base == base_) return SquishOpened::Opened;
  Close();
  if (!BaseCompleteSwap(base)) return SquishOpened::Failed;
  switch (SquishSettleBackups(base, TrimRight(area.Text(area::FidoName)))) {
    case SquishBackups::None:
    case SquishBackups::Restored: break;
    case SquishBackups::Kept: return SquishOpened::Failed;
    case SquishBackups::Failed:
      ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[Squish] Unable to restore the backup of " + base);
      return SquishOpened::Failed;
  }
  std::string host;
  bool exists = false;
  // When LocateFile fails nothing is created; OpenSettled then tries the file and reports the
  // failure.
  if (LocateFile(SquishDataFile(base), host, exists) && (!exists || CreationCutShort(base))) {
    LogTimed("Creating squish areafile for " + area.Text(area::FidoName));
    // Create works from base_, so it is set first; on failure Close clears it again.
    base_ = base;
    if (Create(area)) return SquishOpened::Created;
    Close();
    return SquishOpened::Failed;
  }
  return OpenSettled(base, true) ? SquishOpened::Opened : SquishOpened::Failed;
}

bool SquishBase::OpenExisting(std::string_view base, bool withIndex) {
  // A base open without its index is reopened when the index is wanted.
  if (IsOpen() && base == base_ && indexed_ == withIndex) return true;
  Close();
  const SquishBackups backups = SquishSettleBackups(base, base);
  return (backups == SquishBackups::None || backups == SquishBackups::Restored) && OpenSettled(base, withIndex);
}

bool SquishBase::OpenSettled(std::string_view base, bool withIndex) {
  base_ = base;
  indexed_ = withIndex;
  // korv:: selects the free function that opens a file, not this class's OpenExisting.
  fd_ = korv::OpenExisting(SquishDataFile(base_));
  if (fd_ < 0) ReportDosError(DosErrorFromErrno(errno), "[LoadSquishHeader] Unable to open header for " + base_);
  // Without the index the header is read but not checked, so a damaged base can still be opened;
  // any failure closes everything.
  if (fd_ < 0 || !LoadHeader() || (withIndex && (!CheckHeader() || !index_.Load(SquishIndexFile(base_), base_)))) {
    Close();
    return false;
  }
  return true;
}

void SquishBase::Close() {
  // Unlock runs first so a dirty index is written while the descriptor is still open.
  if (locked_) Unlock();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  base_.clear();
  indexed_ = false;
  index_.Clear();
}

bool SquishBase::Create(const AreaRecord& area) {
  using namespace sqbase;
  const std::string data = SquishDataFile(base_);
  fd_ = CreateFile(data, CreateMode::Exclusive);
  const bool ours = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) {
    // The other program's base is opened as it is when whole; when cut short it is reopened and
    // written over below.
    if (!CreationCutShort(base_)) return OpenExisting(std::string(base_));  // another program was quicker
    fd_ = korv::OpenExisting(data);
  }
  if (fd_ < 0) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[CreateSquish] Unable to create base " + data);
    return false;
  }
  indexed_ = true;
  // Fields not set below start at 0: no messages and empty chains, which SquishHeaderProblem
  // accepts.
  header_ = {};
  header_.SetWord(HeaderLength, kSize);
  header_.SetDword(NextUid, 1);
  header_.SetText(BaseName, base_);
  header_.SetDword(EndFrame, kSize);
  header_.SetDword(MaxMsgs, area.Word(area::FidoLimit));
  header_.SetWord(KeepDays, area.Word(area::FidoAge));
  header_.SetWord(FrameHeaderLength, sqframe::kSize);
  bool ok = WriteHeader();
  if (ok) {
    // An index left without its data file belongs to no base: it is replaced.
    int ifd = CreateFile(SquishIndexFile(base_), CreateMode::Replace);
    if (ifd < 0)
      ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[CreateSquish] Unable to create index " + SquishIndexFile(base_));
    else close(ifd);
    ok = ifd >= 0 && index_.Load(SquishIndexFile(base_), base_);
  }
  if (ok) return true;
  // The data file is removed only when this call created it or it is still cut short, so a base
  // another program completed stays.
  if (ours || CreationCutShort(base_)) RemoveFile(data);
  close(fd_);
  fd_ = -1;
  return false;
}

bool SquishBase::LoadHeader() {
  if (PreadAll(fd_, header_.bytes.data(), sqbase::kSize, 0)) return true;
  // When errno is 0 the failure is reported with 100, the short-file code.
  ReportDosError(errno ? DosErrorFromErrno(errno) : 100, "[LoadSquishHeader] Unable to read header for " + base_);
  return false;
}

bool SquishBase::CheckHeader() {
  std::string problem = SquishHeaderProblem(header_, FileSize(fd_));
  if (problem.empty()) return true;
  LogTimed("[Squish] Damaged base header in " + base_ + " (" + problem + "); please rebuild");
  return false;
}

// Whether the data file was replaced (a purge by another program) since it was opened.
bool SquishBase::Replaced() const { return !IsFileAt(fd_, SquishDataFile(base_)); }

SquishLocked SquishBase::Lock() {
  if (locked_) return SquishLocked::Locked;
  if (!LockWithRetries(fd_, {100, 50, BaseType::Squish, "Squish! Found " + base_ + " locked, retrying"})) return SquishLocked::Busy;
  locked_ = true;
  // Checked with the lock held, so no replacement can happen between this check and the reread.
  if (Replaced()) {
    // Path and index mode are copied because Close clears base_ and indexed_.
    const std::string base = base_;
    const bool indexed = indexed_;
    // Nothing held in memory belongs to the new files.
    UnlockFirstByte(fd_);
    locked_ = false;
    index_.Clear();
    Close();
    // The recursive Lock locks the new data file, reopening again if it too was replaced.
    if (!OpenExisting(base, indexed)) return SquishLocked::Damaged;
    return Lock();
  }
  const std::string indexFile = SquishIndexFile(base_);
  // The header is always reread; the index is reloaded only when it changed on disk.
  bool fresh = LoadHeader() && (!indexed_ || (CheckHeader() && (!index_.ChangedOnDisk(indexFile) ||
                                                                 index_.Load(indexFile, base_))));
  if (fresh) return SquishLocked::Locked;
  // The lock is given back so the base is not left locked with stale contents.
  UnlockFirstByte(fd_);
  locked_ = false;
  return SquishLocked::Damaged;
}

bool SquishBase::Unlock() {
  if (!locked_) return true;
  // The lock is released even when the index write fails.
  bool ok = !index_.Dirty() || index_.Write(SquishIndexFile(base_), base_);
  UnlockFirstByte(fd_);
  locked_ = false;
  return ok;
}

bool SquishBase::WriteHeader() {
  if (PwriteAll(fd_, header_.bytes.data(), sqbase::kSize, 0)) return true;
  ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[SquishUpdateHeader] Failed to write header");
  return false;
}

// The smaller bound keeps frame reads inside the file when the header claims frames past its end.
uint64_t SquishBase::FrameLimit() const { return std::min<uint64_t>(header_.Dword(sqbase::EndFrame), FileSize(fd_)); }

bool SquishBase::ReadFrame(uint32_t offset, SquishFrameHeader& frame) {
  // Offset 0 is the null link: nothing is read and nothing reported.
  if (offset == 0) return false;
  if (PreadAll(fd_, frame.bytes.data(), sqframe::kSize, offset)) return true;
  ReportDosError(errno ? DosErrorFromErrno(errno) : 100, "[SquishLoadFrame] Error reading frame from " + SquishDataFile(base_));
  return false;
}

bool SquishBase::WriteFrame(uint32_t offset, const SquishFrameHeader& frame) {
  // Offset 0 would overwrite the base header, so it is refused.
  if (offset != 0 && PwriteAll(fd_, frame.bytes.data(), sqframe::kSize, offset)) return true;
  ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[SquishSaveFrame] Error writing frame");
  return false;
}

bool SquishBase::ReadMsgHeader(uint32_t frameOffset, SquishMsgHeader& header) {
  // The sum is taken in 64 bits so an offset near the 32-bit top cannot wrap.
  if (frameOffset != 0 && PreadAll(fd_, header.bytes.data(), sqmsg::kSize, uint64_t{frameOffset} + sqframe::kSize))
    return true;
  LogTimed("[SquishLoadFidoHdr] Failed to load header");
  return false;
}

SquishBase& SquishCurrent() {
  // A function-local static, created on first use and shared by every caller.
  static SquishBase base;
  return base;
}

}  // namespace korv
