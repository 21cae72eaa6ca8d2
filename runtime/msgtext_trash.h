// Diverting an over-large message to a trash file in the oversized-message directory, so a
// program goes on with the part collected so far instead of holding it all in memory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// A message whose text grows beyond this many bytes is diverted.
inline constexpr int64_t kMsgTextBudget = int64_t{16} * 1024 * 1024;

bool MsgsTrashing();
// Creates the trash file (OversizedPath + the next serial) and writes the header part and the
// body list to it. When it cannot be created, the failure is reported and the message stays
// in memory.
void MsgsTrashStart();
// Writes a line that arrives while the message is diverted.
void MsgsTrashWrite(std::string_view line);
// Closes the trash file; it stays on disk.
void MsgsTrashEnd();

// Creates prefix + serial + extension exclusively, taking the next serial while a name is
// taken. Returns the descriptor (name receives the path), or -1 with errno set.
int CreateSerialFile(std::string_view prefix, std::string_view extension, std::string& name);

}  // namespace korv
