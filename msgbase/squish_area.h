// An open Squish base: the .SQD file with its 256-byte header, the index in memory, the byte-0
// lock, and reading and writing frame and message headers in place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/squish_index.h"
#include "msgbase/squish_layout.h"

namespace korv {

class AreaRecord;

std::string SquishDataFile(std::string_view base);   // base + ".SQD"
std::string SquishIndexFile(std::string_view base);  // base + ".SQI"
// The base path of an area: its FidoPath without trailing blanks.
std::string SquishBasePath(const AreaRecord& area);

// What is wrong with a base header for a data file of fileSize bytes; empty when nothing is.
std::string SquishHeaderProblem(const SquishBaseHeader& h, uint64_t fileSize);

enum class SquishOpened { Failed, Opened, Created };

enum class SquishBackups { None, Restored, Kept, Failed };
// The backups (.XXD, .XXI) a purge that was interrupted left beside a base are the whole old base.
// They are put back when the base holds no messages (it is missing, cut short or empty); beside
// a base that holds messages both are kept and the base must not be used. Logs one line.
SquishBackups SquishSettleBackups(std::string_view base, std::string_view name);
enum class SquishLocked { Locked, Busy, Damaged };

class SquishBase {
 public:
  SquishBase() = default;
  ~SquishBase() { Close(); }
  SquishBase(const SquishBase&) = delete;
  SquishBase& operator=(const SquishBase&) = delete;

  // Makes the area's base the open one; a base whose .SQD file is missing is created empty
  // ("Creating squish areafile for "). An interrupted swap of its files is completed first.
  // Fails (reported) when the header is damaged or the index cannot be loaded.
  SquishOpened Open(const AreaRecord& area);
  // The same for the base path of an existing base. Without the index only the data file is
  // opened and its header read, unchecked (the index rebuild repairs such bases).
  bool OpenExisting(std::string_view base, bool withIndex = true);
  // Releases the lock (writing what changed) and closes the files.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Base() const { return base_; }
  int DataFd() const { return fd_; }
  SquishBaseHeader& Header() { return header_; }
  SquishIndex& Index() { return index_; }

  // The byte-0 lock of the .SQD file, retried 100 times 50 ms apart ("Squish! Found ... locked,
  // retrying"). Once it is held, the header and (when another program changed it) the index
  // are read again, so every change starts from what is on disk; a data file another program
  // replaced meanwhile is opened anew.
  SquishLocked Lock();
  // Writes the index changes, then releases the lock. False when the index could not be written.
  bool Unlock();
  bool Locked() const { return locked_; }

  // The header at offset 0 ("[SquishUpdateHeader] Failed to write header").
  bool WriteHeader();
  // Frames lie between the header and the header's end offset (or the file's end, if smaller).
  uint64_t FrameLimit() const;
  bool ReadFrame(uint32_t offset, SquishFrameHeader& frame);
  bool WriteFrame(uint32_t offset, const SquishFrameHeader& frame);
  // The message header right after the frame header at frameOffset.
  bool ReadMsgHeader(uint32_t frameOffset, SquishMsgHeader& header);

 private:
  bool Create(const AreaRecord& area);
  static bool CreationCutShort(std::string_view base);
  // OpenExisting of a closed base whose backups of an interrupted purge are settled.
  bool OpenSettled(std::string_view base, bool withIndex);
  bool LoadHeader();
  bool CheckHeader();
  bool Replaced() const;

  std::string base_;
  int fd_ = -1;
  bool locked_ = false;
  bool indexed_ = false;
  SquishBaseHeader header_;
  SquishIndex index_;
};

// The program's one open Squish base (saves and maintenance share it).
SquishBase& SquishCurrent();

}  // namespace korv
