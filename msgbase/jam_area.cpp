/*
 * Opens, locks, reads and creates the files of a JAM base held by a JamBase. Open completes any
 * interrupted swap unless read-only, then opens .JHR, .JDX and .JDT in that order. In exclusive
 * mode it locks .JHR and reopens when another program's rewrite replaced the files meanwhile. Lock
 * repeats that check after a waited lock, reopening in shared mode. Reads use pread at offsets
 * checked against the file sizes. The base header is held in header_ and written back at offset 0.
 * JamCurrent hands out one shared instance.
 */
#include "msgbase/jam_area.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "msgbase/jam_layout.h"
#include "msgbase/baselock.h"
#include "msgbase/base_rewrite.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/memory.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"

namespace korv {

namespace {

// Shared by Open and Lock. After three replacements in a row both close the base and fail.
constexpr int kReopenAttempts = 3;  // rewrites by others in a row before we give up

// Creates a file of the base when it is missing; true when it is there afterwards.
bool CreateMissing(const std::string& file, const std::string& contents) {
  int fd = CreateFile(file, CreateMode::Exclusive);
  // EEXIST, even for a file another program created a moment earlier, counts as the file being
  // there.
  if (fd < 0) return errno == EEXIST;
  bool ok = WriteAll(fd, contents.data(), contents.size());
  close(fd);
  return ok;
}

}  // namespace

std::string JamFile(std::string_view base, std::string_view extension) { return std::string(base) + std::string(extension); }

// Checks run in order and the first one that fails is reported. A .JDX whose size is not a
// multiple of the record size counts as damaged.
std::string JamBaseProblem(const JamBaseHeader& h, uint64_t jhrSize, uint64_t jdxSize) {
  if (jhrSize < jambase::kSize) return "header file shorter than its base header";
  if (h.Dword(jambase::Signature) != kJamSignature) return "no signature";
  if (jdxSize % jamidx::kSize != 0) return "index file ends in a partial record";
  return {};
}

bool JamIndexMissing(std::string_view basePath) {
  const std::string base = TrimRight(basePath);
  return PathExists(JamFile(base, jamext::kHeaders)) && !PathExists(JamFile(base, jamext::kIndex));
}

bool JamCreateMissingIndex(std::string_view areaName, std::string_view basePath) {
  const std::string base = TrimRight(basePath);
  // An index file that appeared meanwhile counts as created.
  if (!CreateMissing(JamFile(base, jamext::kIndex), "")) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[JAM] Unable to create " + JamFile(base, jamext::kIndex));
    return false;
  }
  LogTimed("[JAM] Created the missing index file of " + TrimRight(areaName) + "; rebuilding it");
  return true;
}

// A closed descriptor counts as an empty file.
uint64_t JamBase::Size(int fd) { return fd >= 0 ? FileSize(fd) : 0; }

bool JamBase::Open(JamMode mode, std::string_view areaName, std::string_view basePath) {
  const std::string area = TrimRight(areaName), base = TrimRight(basePath);
  // Compared after trimming, so "AREA " and "AREA" are the same open base.
  if (IsOpen() && base == base_ && mode == mode_) return true;
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    Close();
    if (mode != JamMode::ReadOnly && !BaseCompleteSwap(base)) return false;
    // Set after Close, which clears the names.
    area_ = area;
    base_ = base;
    mode_ = mode;
    if (!OpenFiles()) break;
    // A rewrite by another program may have ended between our opens and the lock.
    if (mode != JamMode::Exclusive || !Replaced()) return true;
  }
  Close();
  return false;
}

bool JamBase::OpenFiles() {
  const bool readOnly = mode_ == JamMode::ReadOnly;
  auto open = [readOnly](std::string_view file) { return readOnly ? OpenForReading(file) : OpenExisting(file); };
  jhr_ = open(JamFile(base_, jamext::kHeaders));
  // Only a missing .JHR in a writable mode creates the base, and only the missing files. Read-only
  // mode just fails.
  if (jhr_ < 0 && errno == ENOENT && !readOnly && Create()) jhr_ = OpenExisting(JamFile(base_, jamext::kHeaders));
  // Each later file is opened only when the step before succeeded. The result is true only when
  // all three are open, and Open closes whatever a failed chain left open.
  bool ok = jhr_ >= 0 && (mode_ != JamMode::Exclusive || (locked_ = LockFirstByte(jhr_))) && ReadBaseHeader();
  if (ok) jdx_ = open(JamFile(base_, jamext::kIndex));
  if (jdx_ >= 0) jdt_ = open(JamFile(base_, jamext::kTexts));
  return jdt_ >= 0;
}

// True when any of the three descriptors is no longer the file at its name.
bool JamBase::Replaced() const {
  return !IsFileAt(jhr_, JamFile(base_, jamext::kHeaders)) || !IsFileAt(jdt_, JamFile(base_, jamext::kTexts)) ||
         !IsFileAt(jdx_, JamFile(base_, jamext::kIndex));
}

void JamBase::Close() {
  // The lock is released while .JHR is still open. mode_ is kept.
  if (locked_) Unlock();
  for (int* fd : {&jhr_, &jdt_, &jdx_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  area_.clear();
  base_.clear();
}

bool JamBase::Create() {
  JamBaseHeader h;
  h.SetDword(jambase::Signature, kJamSignature);
  h.SetDword(jambase::DateCreated, JamNow());
  h.SetDword(jambase::PasswordCrc, kJamNone);
  h.SetDword(jambase::BaseMsgNum, 1);
  // Only the missing files: a .JDT or .JDX that survived keeps its contents.
  bool ok = CreateMissing(JamFile(base_, jamext::kHeaders), std::string(h.bytes.begin(), h.bytes.end()));
  // Each file is tried only while all before it succeeded, so errno still belongs to the first
  // failure when it is reported.
  for (const char* ext : {jamext::kTexts, jamext::kIndex, jamext::kLastRead}) ok = ok && CreateMissing(JamFile(base_, ext), "");
  if (!ok) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[JAM] Unable to create messagebase " + base_);
    return false;
  }
  LogTimed("Created JAM messagebase for " + area_);
  return true;
}

std::string JamBase::HeaderProblem() const { return JamBaseProblem(header_, Size(jhr_), Size(jdx_)); }

// When the header cannot be read, a fixed text is returned instead of checking the old header_.
std::string JamBase::ReadHeaderProblem() { return ReadBaseHeader() ? HeaderProblem() : "base header unreadable"; }

bool JamBase::ReportDamaged(std::string_view problem, std::string_view consequence) const {
  LogTimed("[JAM] Damaged messagebase " + area_ + " (" + std::string(problem) + "); " + std::string(consequence));
  return false;
}

bool JamBase::ReadBaseHeader() { return PreadAll(jhr_, header_.bytes.data(), jambase::kSize, 0); }

bool JamBase::WriteBaseHeader() {
  header_.SetDword(jambase::ModCounter, header_.Dword(jambase::ModCounter) + 1);
  return PwriteAll(jhr_, header_.bytes.data(), jambase::kSize, 0);
}

// A lock awaited while another program rewrote the base is a lock on files that are no longer
// the base: the base is opened anew, so nothing is stored where nobody will read it.
bool JamBase::Lock() {
  if (locked_) return true;
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    // 50 retries 50 ms apart: up to about 2.5 seconds of pauses.
    locked_ = LockWithRetries(jhr_, {50, 50, BaseType::Jam, "[JAM] Found " + area_ + " locked, retrying"});
    if (!locked_ || !Replaced()) return locked_;
    // Close clears area_ and base_, so they are copied first to reopen the same base. The reopen
    // is shared, and the loop then takes the lock again.
    const std::string area = area_, base = base_;
    Close();
    if (!Open(JamMode::Shared, area, base)) return false;
  }
  Close();
  return false;
}

void JamBase::Unlock() {
  if (!locked_) return;
  UnlockFirstByte(jhr_);
  locked_ = false;
}

bool JamBase::ReadMsgHeader(uint32_t offset, JamMsgHeader& h) const {
  // Bounds are checked in 64 bits. An offset near 2^32 plus the header size would wrap in 32 bits
  // and pass the check.
  if (offset < jambase::kSize || uint64_t{offset} + jamhdr::kSize > Size(jhr_)) return false;
  return PreadAll(jhr_, h.bytes.data(), jamhdr::kSize, offset) && h.Dword(jamhdr::Signature) == kJamSignature;
}

bool JamBase::ReadMessage(uint32_t offset, JamMsgHeader& h, std::string& subfields) const {
  if (!ReadMsgHeader(offset, h)) return false;
  const uint64_t length = h.Dword(jamhdr::SubfieldLength), at = uint64_t{offset} + jamhdr::kSize;
  // The subfield length comes from the header itself. An offset of 100 with a subfield length of
  // 500 needs the file to reach 100 + the header size + 500 bytes.
  if (at + length > Size(jhr_)) return false;
  subfields.resize(length);
  return PreadAll(jhr_, subfields.data(), length, at);
}

bool JamBase::ReadIndexRecord(uint32_t position, JamIndexRecord& record) const {
  uint8_t bytes[jamidx::kSize];
  // A position past the end fails the read.
  if (!PreadAll(jdx_, bytes, sizeof bytes, uint64_t{position} * jamidx::kSize)) return false;
  record = GetJamIndexRecord(bytes);
  return true;
}

bool JamBase::ReadIndex(std::vector<JamIndexRecord>& records) const {
  // Twice the file size is asked for, since the raw bytes and the records built from them are held
  // at once.
  if (!MemoryHolds(Size(jdx_) * 2)) {
    LogTimed("[JAM] " + JamFile(base_, jamext::kIndex) + " of " + std::to_string(Size(jdx_)) +
             " bytes is more than memory holds; " + area_ + " skipped");
    errno = ENOMEM;
    return false;
  }
  // Rounded down to whole records: a file of 2.5 records reads the bytes of 2.
  std::vector<uint8_t> bytes(Size(jdx_) / jamidx::kSize * jamidx::kSize);
  if (!PreadAll(jdx_, bytes.data(), bytes.size(), 0)) return false;
  records.clear();
  records.reserve(bytes.size() / jamidx::kSize);
  for (size_t off = 0; off < bytes.size(); off += jamidx::kSize)
    records.push_back(GetJamIndexRecord(std::span(bytes).subspan(off, jamidx::kSize)));
  return true;
}

JamBase& JamCurrent() {
  // Created on first call and closed by its destructor at program exit.
  static JamBase base;
  return base;
}

}  // namespace korv
