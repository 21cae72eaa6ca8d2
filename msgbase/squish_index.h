// The index of a Squish base held in memory: one record per message, in message order, as in
// the .SQI file. No size limit: bases of any number of messages are indexed.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "msgbase/squish_layout.h"

namespace korv {

class SquishIndex {
 public:
  // Reads the whole file. A file that cannot be opened or read, or that ends in a partial
  // record, is reported with the base name and loads nothing. Trailing records of frame offset
  // 0 are not counted.
  bool Load(std::string_view file, std::string_view base);
  // Writes what changed since the load or the last write in place and cuts the file to the
  // records held. Reported with the base name.
  bool Write(std::string_view file, std::string_view base);
  // Whether the file is no longer the one last loaded or written (another program wrote it).
  bool ChangedOnDisk(std::string_view file) const;
  void Clear();
  // Whether records changed since the load or the last write.
  bool Dirty() const { return dirty_; }

  size_t Count() const { return records_.size(); }
  const std::vector<SquishIndexRecord>& Records() const { return records_; }
  void Append(const SquishIndexRecord& r);
  void Set(size_t position, const SquishIndexRecord& r);
  void Assign(std::vector<SquishIndexRecord> records);
  // Removes the record of a frame; false when no record names it.
  bool Remove(uint32_t frameOffset);
  // Position (from 0) of the record of a frame.
  std::optional<size_t> Find(uint32_t frameOffset) const;

 private:
  struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    int64_t mtimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  static std::optional<FileStamp> StampOf(std::string_view file);
  void Changed(size_t from) {
    clean_ = std::min(clean_, from);
    dirty_ = true;
    byOffset_.clear();
  }

  std::vector<SquishIndexRecord> records_;
  size_t clean_ = 0;  // records before this are on disk as they are held
  bool dirty_ = false;
  std::optional<FileStamp> stamp_;
  mutable std::unordered_map<uint32_t, uint32_t> byOffset_;  // built on first lookup
};

// The records of the frames of a chain walk, frame by frame. The index usually lists the frames
// in chain order, which is checked record by record; from the first frame not in its place on,
// the index is searched. Both find the first record of a frame, as a walk never comes to a
// frame twice.
class SquishIndexCursor {
 public:
  explicit SquishIndexCursor(const SquishIndex& index) : index_(index) {}
  // The position of the next walked frame's record.
  std::optional<size_t> Next(uint32_t frameOffset);

 private:
  const SquishIndex& index_;
  size_t step_ = 0;
  bool inStep_ = true;
};

}  // namespace korv
