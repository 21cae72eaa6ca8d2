// The files of a *.MSG directory: one file per message, named by its number (N.MSG, any letter
// case, leading zeros allowed), and the operations on whole files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace korv {

struct MsgFile {
  uint16_t number = 0;
  std::string name;    // as found in the directory, e.g. "0012.msg"
  DosDateTime stamp;   // the file's local modification time
  uint64_t size = 0;
};

// The directory as the operations use it: trailing blanks removed, a separator at the end.
std::string MsgDirectory(std::string_view directory);
// The file name a message number gets: "12.MSG".
std::string MsgFileName(uint16_t number);

// Every message file of the directory, by number (files with the same number side by side).
// Names ending in .MSG that are no number from 1 to 65535 are logged ("Ignoring invalid name ")
// and left out, as are entries that are not plain files. A missing directory holds no
// messages; false when the directory cannot be searched (reported) or no directory is given.
bool MsgScan(std::string_view directory, std::vector<MsgFile>& files);

// Deletes a message file; a failure is reported with the message number and the area name.
bool MsgDelete(std::string_view directory, const MsgFile& file, std::string_view areaName);
// Gives a message file the name of another number, never replacing an existing file (in any
// letter case). The DOS error code, 0 on success.
uint8_t MsgRename(std::string_view directory, const MsgFile& file, uint16_t newNumber);

}  // namespace korv
