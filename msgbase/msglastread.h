// The LASTREAD file of a *.MSG directory: its first word is the last-read message number.
// Multi-user files hold further words for other users; they are never touched.
#pragma once
#include <cstdint>
#include <string_view>

namespace korv {

struct MsgLastRead {
  bool found = false;
  uint16_t number = 0;
};

// The first word. A missing file is not found; a file of a wrong size (shorter than 2 bytes,
// or odd) is reported and counts as not found.
MsgLastRead MsgReadLastRead(std::string_view directory);
// Rewrites the first two bytes in place (creates a missing file with them). A file of a wrong
// size is reported and left as it is; failures are reported.
bool MsgWriteLastRead(std::string_view directory, uint16_t number);

}  // namespace korv
