// Writing *.MSG files: a new message from the current message, and reply links in place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/msgheader.h"

namespace korv {

// The text of the current message as stored in a file: its ^A kludge lines, the body and the
// trailer as they are (NUL bytes left out), ended by a NUL.
std::string MsgText();

// Stores header + MsgText() as a new file number.MSG in the directory. The file appears whole
// or not at all and never replaces an existing one; failures are reported.
bool MsgWriteMessage(std::string_view directory, uint16_t number, const MsgHeader& header);

// Writes the reply-to and next-reply words of a message file in place; every other byte stays.
// A file too short to hold a header is left as it is. Failures are reported.
bool MsgUpdateLinks(std::string_view directory, std::string_view name, uint16_t replyTo, uint16_t nextReply);

}  // namespace korv
