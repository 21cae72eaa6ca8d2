// Record files (*.TDB): a 25-byte header text, a spare byte, then fixed-size records numbered
// from 1, reached through a table of at most ten open files addressed by slot number (1-10).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/hostfile.h"

namespace korv {

inline constexpr int kRecSlots = 10;
inline constexpr uint32_t kRecHeaderSize = 26;  // header text (25 bytes) and the spare byte
inline constexpr uint16_t kNilRecord = 65535;
// Appends stop here so that no record number ever reaches NIL.
inline constexpr uint32_t kMaxRecords = 65534;

enum RecResult : uint8_t {
  kRecOk = 0,
  kRecOpenFailed = 1,
  kRecNoSlot = 2,
  kRecCreateFailed = 3,
};

struct RecSlotResult {
  uint8_t result = kRecOpenFailed;
  int slot = 0;  // 1-10 when result is kRecOk
};

RecSlotResult RecOpen(std::string_view name);
// Creates the file and writes the header. Exclusive refuses an existing file; Truncate is for
// work files only.
RecSlotResult RecCreate(std::string_view name, std::string_view header, CreateMode mode);

// "NO HEADER INSTALLED" when the file is shorter than 25 bytes.
std::string RecGetHeader(int slot);
void RecPutHeader(int slot, std::string_view text);
void RecSetSize(int slot, uint16_t recordSize);
int32_t RecCount(int slot);
// Record n (1-based); the buffer holds at least the record size.
bool RecRead(int slot, uint32_t n, std::span<uint8_t> buffer);
// Writing record count + 1 appends.
bool RecWrite(int slot, uint32_t n, std::span<const uint8_t> buffer);
// Forces the file's data to disk.
bool RecFlush(int slot);
void RecClose(int slot);
bool RecDelete(int slot);
// Closes the file and renames it; an existing file of the new name is never replaced.
bool RecRename(int slot, std::string_view newName);
bool RecLock(int slot);
void RecUnlock(int slot);
std::string RecFileName(int slot);
bool RecInUse(int slot);

// DOS code of the last open, create, delete or rename failure (0 after success).
uint16_t RecLastDosError();
// errno of that failure, for messages naming the problem.
int RecLastErrno();
// Seeks made by record accesses so far (consecutive records need none).
uint32_t RecSeekCount();

}  // namespace korv
