#include "msgbase/msgread.h"

#include <algorithm>
#include <string>

#include "msgbase/msgscan.h"
#include "core/log.h"
#include "runtime/msgtext.h"
#include "runtime/msgtext_classify.h"

namespace korv {

namespace {

constexpr uint32_t kTextBuffer = 10000;
constexpr uint8_t kShortFile = 100;  // the DOS read fault of a block read past the end
constexpr char kSoftCr = '\x8D';

bool OpenWithHeader(FileBuffer& fb, std::string_view fileName, uint32_t bufferSize, MsgHeader& header) {
  return FBufferOpen(fb, fileName, bufferSize, msghdr::kSize) && FBBlockRead(fb, header.bytes.data(), msghdr::kSize);
}

// Reads the text lines up to the NUL that ends the text; false when the file ended first.
bool ReadText(FileBuffer& fb) {
  std::string line;
  while (FBufferReadLine(fb, line)) {
    if (line == std::string_view("\0", 1)) return true;
    std::erase(line, kSoftCr);
    // A line feed right before the end leaves an empty piece: no line of the text.
    if (!line.empty()) FtnClassifyLine(false, line);
  }
  return false;
}

}  // namespace

uint8_t MsgReadHeader(std::string_view directory, std::string_view name, MsgHeader& header) {
  FileBuffer fb;
  if (OpenWithHeader(fb, MsgDirectory(directory) + std::string(name), msghdr::kSize, header)) return 0;
  return fb.dosError != 0 ? fb.dosError : kShortFile;
}

MsgReadStatus MsgReadMessage(FileBuffer& fb, std::string_view fileName, MsgHeader& header) {
  if (!OpenWithHeader(fb, fileName, kTextBuffer, header)) return MsgReadStatus::Unreadable;
  MsgsClear();
  Msg().kind = kFidoNetmail;
  MsgHeaderToMessage(header);
  bool ended = ReadText(fb);
  FtnClassifyEnd(false);
  FBufferRelease(fb);
  if (ended) return MsgReadStatus::Read;
  LogTimed("[MsgReadMessage] No end of text in " + std::string(fileName) + "; read up to the end of the file");
  return MsgReadStatus::Unterminated;
}

}  // namespace korv
