/*
 * Keeps the records of a .SQI file in memory and writes back only what changed. clean_ marks how
 * many leading records match the file; Set, Assign and Remove lower it through Changed, and Write
 * rewrites the file from there on. A stamp of the file's device, inode, size and modification time
 * is taken after each load or write, so ChangedOnDisk can tell another writer's work. byOffset_ is
 * a lookup map from frame offset to position, built lazily and dropped on any change except
 * Append.
 */
#include "msgbase/squish_index.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/hostfile.h"
#include "platform/memory.h"
#include "core/failure.h"
#include "core/log.h"

namespace korv {

std::optional<SquishIndex::FileStamp> SquishIndex::StampOf(std::string_view file) {
  std::string host;
  bool exists = false;
  struct stat st {};
  if (!LocateFile(file, host, exists) || !exists || stat(host.c_str(), &st) != 0) return std::nullopt;
  // Nanoseconds since the epoch, so two writes within the same second still differ.
  return FileStamp{st.st_dev, st.st_ino, st.st_size, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

bool SquishIndex::Load(std::string_view file, std::string_view base) {
  Clear();
  int fd = OpenForReading(file);
  if (fd < 0) {
    ReportDosError(DosErrorFromErrno(errno), "[Squish] Unable to open Squish Index file " + std::string(file));
    return false;
  }
  struct stat st {};
  std::vector<uint8_t> bytes;
  bool ok = fstat(fd, &st) == 0;
  // Loading asks for three times the file's size in memory before any byte is read.
  if (ok && !MemoryHolds(uint64_t(st.st_size) * 3)) {
    LogTimed("[Squish] Index file " + std::string(file) + " of " + std::to_string(st.st_size) +
             " bytes is more than memory holds; " + std::string(base) + " skipped");
    close(fd);
    return false;
  }
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    ok = ReadFull(fd, bytes.data(), bytes.size()) == static_cast<long>(bytes.size());
  }
  // errno is saved before close, which may change it.
  int err = errno;
  close(fd);
  if (!ok) {
    ReportDosError(DosErrorFromErrno(err ? err : EIO), "[Squish] Error loading Squish Index file (" + std::string(base) + ")");
    return false;
  }
  if (bytes.size() % sqidx::kSize != 0) {
    LogTimed("[Squish] Index file of " + std::string(base) + " ends in a partial record; please rebuild the index");
    return false;
  }
  records_.reserve(bytes.size() / sqidx::kSize);
  for (size_t off = 0; off < bytes.size(); off += sqidx::kSize)
    records_.push_back(GetIndexRecord(std::span(bytes).subspan(off, sqidx::kSize)));
  while (!records_.empty() && records_.back().frameOffset == 0) records_.pop_back();
  clean_ = records_.size();
  dirty_ = false;
  stamp_ = StampOf(file);
  return true;
}

bool SquishIndex::Write(std::string_view file, std::string_view base) {
  int fd = OpenExisting(file);
  // A missing file is created, exclusively.
  if (fd < 0 && errno == ENOENT) fd = CreateFile(file, CreateMode::Exclusive);
  bool ok = fd >= 0;
  struct stat st {};
  // A file shorter than what we think is on disk is written whole.
  if (ok && (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(clean_ * sqidx::kSize))) clean_ = 0;
  if (ok) {
    // Only records from clean_ on are encoded. With 100 records after Remove of position 5, 94
    // records (1128 bytes) are written at byte 60 and the file is cut to 1188.
    std::vector<uint8_t> bytes((records_.size() - clean_) * sqidx::kSize);
    for (size_t i = clean_; i < records_.size(); ++i)
      PutIndexRecord(std::span(bytes).subspan((i - clean_) * sqidx::kSize, sqidx::kSize), records_[i]);
    const off_t at = static_cast<off_t>(clean_ * sqidx::kSize);
    ok = PwriteAll(fd, bytes.data(), bytes.size(), uint64_t(at)) &&
         ftruncate(fd, at + static_cast<off_t>(bytes.size())) == 0;
  }
  int err = errno;
  if (fd >= 0) close(fd);
  if (!ok) {
    ReportDosError(DosErrorFromErrno(err, IoDirection::Write), "[Squish] Error writing index file of " + std::string(base));
    // Without a stamp, ChangedOnDisk reports true until the next load or write.
    stamp_.reset();
    return false;
  }
  clean_ = records_.size();
  dirty_ = false;
  stamp_ = StampOf(file);
  return true;
}

bool SquishIndex::ChangedOnDisk(std::string_view file) const { return !stamp_ || StampOf(file) != stamp_; }

void SquishIndex::Clear() {
  records_.clear();
  clean_ = 0;
  dirty_ = false;
  stamp_.reset();
  byOffset_.clear();
}

void SquishIndex::Append(const SquishIndexRecord& r) {
  // A new record lies past clean_, so clean_ stays. emplace keeps an earlier record of the same
  // frame in the map when one is there.
  if (!byOffset_.empty()) byOffset_.emplace(r.frameOffset, static_cast<uint32_t>(records_.size()));
  records_.push_back(r);
  dirty_ = true;
}

void SquishIndex::Set(size_t position, const SquishIndexRecord& r) {
  records_[position] = r;
  Changed(position);
}

void SquishIndex::Assign(std::vector<SquishIndexRecord> records) {
  records_ = std::move(records);
  // From 0: the next Write rewrites the whole file.
  Changed(0);
}

bool SquishIndex::Remove(uint32_t frameOffset) {
  std::optional<size_t> at = Find(frameOffset);
  if (!at) return false;
  // Only the first record of the frame goes; the later positions shift, so Changed drops the map.
  records_.erase(records_.begin() + static_cast<ptrdiff_t>(*at));
  Changed(*at);
  return true;
}

std::optional<size_t> SquishIndex::Find(uint32_t frameOffset) const {
  if (byOffset_.empty() && !records_.empty()) {
    byOffset_.reserve(records_.size());
    // The first record of a frame wins, as a search from the start would find it.
    for (size_t i = records_.size(); i-- > 0;) byOffset_[records_[i].frameOffset] = static_cast<uint32_t>(i);
  }
  auto it = byOffset_.find(frameOffset);
  if (it == byOffset_.end()) return std::nullopt;
  return it->second;
}

std::optional<size_t> SquishIndexCursor::Next(uint32_t frameOffset) {
  const auto& records = index_.Records();
  // Matching records are handed out in order; after the first mismatch inStep_ stays false and
  // every later frame is looked up.
  if (inStep_ && step_ < records.size() && records[step_].frameOffset == frameOffset) return step_++;
  inStep_ = false;
  return index_.Find(frameOffset);
}

}  // namespace korv
