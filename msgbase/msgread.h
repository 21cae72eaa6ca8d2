// Reading *.MSG files: the header alone, or the whole message into the current message.
#pragma once
#include <cstdint>
#include <string_view>

#include "msgbase/msgheader.h"
#include "runtime/fbuffer.h"

namespace korv {

// Reads the 190-byte header of a message file in the directory. The DOS error code (100 for a
// file too short to hold a header), 0 on success; the caller reports it.
uint8_t MsgReadHeader(std::string_view directory, std::string_view name, MsgHeader& header);

enum class MsgReadStatus {
  Read,
  Unreadable,    // not opened or no whole header: the caller reports it
  Unterminated,  // the text has no NUL at its end (reported); it was read up to the end
};

// Opens fileName in fb and reads the message into the current message (kind: netmail read from
// a *.MSG file); header receives the header as stored. The file stays open in fb, the buffer
// is released.
MsgReadStatus MsgReadMessage(FileBuffer& fb, std::string_view fileName, MsgHeader& header);

}  // namespace korv
