// The last-read file of a JAM base (.JLR): 16-byte records of user CRC, user id, last read and
// highest read message number. Only whole files of such records are read or written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korv {

struct JamLastRead {
  uint32_t userCrc = 0, userId = 0, lastRead = 0, highRead = 0;
  friend bool operator==(const JamLastRead&, const JamLastRead&) = default;
};

enum class JamLastReadStatus { Read, Missing, Unusable };

// Every record. A file whose size is no multiple of 16, or that cannot be read, is reported
// (with the area name) and Unusable: nobody writes to it then.
JamLastReadStatus JamReadLastRead(std::string_view base, std::string_view area, std::vector<JamLastRead>& records);
// Writes records[i] in place for every i in changed; other bytes stay.
bool JamWriteLastRead(std::string_view base, std::string_view area, const std::vector<JamLastRead>& records,
                      const std::vector<size_t>& changed);

}  // namespace korv
