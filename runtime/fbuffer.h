// A buffered reader for message files: the fixed header as a block, then the text line by line
// up to its terminating NUL.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

inline constexpr uint32_t kMaxFileBuffer = 65000;

struct FileBuffer {
  FileBuffer() = default;
  ~FileBuffer();
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

  int fd = -1;                  // -1 once closed: never closed twice
  std::vector<uint8_t> buffer;  // empty when released
  uint32_t position = 0;        // next unread byte
  uint32_t filled = 0;          // valid bytes
  uint32_t size = 0;            // bytes asked for per fill
  bool endReached = false;      // a fill returned fewer bytes than asked for
  uint8_t dosError = 0;         // why the last open failed
};

// Opens a stored path for reading (read/write when allowed, deny-none) and makes the first fill,
// of firstRead bytes when not 0. An open failure is silent: dosError tells why.
bool FBufferOpen(FileBuffer& fb, std::string_view fileName, uint32_t bufferSize, uint32_t firstRead);
// Reads the next block; a read error closes the file.
bool FBufferFill(FileBuffer& fb);
// Copies count bytes; false when the file ends before count bytes were delivered.
bool FBBlockRead(FileBuffer& fb, void* destination, uint32_t count);
// The next line: ended by CR (kept) or by a NUL (left unread); LF dropped; at most 255
// characters. A NUL at the start of a line gives a line of that one NUL. False at the end.
bool FBufferReadLine(FileBuffer& fb, std::string& line);
// Frees the buffer; the file stays open.
void FBufferRelease(FileBuffer& fb);
// Frees the buffer and closes the file.
void FBufferClose(FileBuffer& fb);

}  // namespace korv
