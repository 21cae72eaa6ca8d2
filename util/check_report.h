// What the integrity check found: one log line per problem, naming the file, the place in it,
// the damage and the command that repairs it, and the tally the exit code comes from.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace korv::util {

// The exit codes of the check.
inline constexpr int kCheckSound = 0, kCheckDamaged = 1, kCheckFailed = 2;

// Starts a new tally.
void CheckReset();
// "[Check] <file> <where>: <what>; <repair>".
void CheckProblem(std::string_view file, std::string_view where, std::string_view what, std::string_view repair);
// A file that exists but cannot be read: the check could not run on it.
void CheckUnreadable(std::string_view file);
// The same when the reader reported the failure itself.
void CheckNotRead();
// Whether a file can be opened for reading (a directory in its place cannot); when it cannot,
// it is reported unreadable.
bool CheckOpens(std::string_view file);
uint32_t CheckProblems();
int CheckExitCode();

// The repairs named in the problem lines.
namespace repair {
inline constexpr const char* kIndex = "repair with INDEX";
inline constexpr const char* kRenumJam = "repair with RENUMJAM";
inline constexpr const char* kPurge = "repair with PURGE";
inline constexpr const char* kDatabase = "repair with DATABASE";
inline constexpr const char* kBackup = "no command repairs it; restore the base from a backup";
inline constexpr const char* kRemove = "no command repairs it; remove the file";
inline constexpr const char* kChoose = "no command repairs it; keep either the base or the backup";
inline constexpr const char* kRename = "no command repairs it; give one of the files a free number";
}  // namespace repair

// A swap of the base's files that was interrupted (reported): the files are neither the old
// base nor the new one until a command that opens the base completes it.
bool CheckSwapPending(std::string_view base);

// Counts the problems of one area and logs its summary line.
class AreaCheck {
 public:
  explicit AreaCheck(std::string_view area);
  // "<area>: <messages> messages, sound", ", <n> problems" or ", not read to its end".
  void Summary(uint32_t messages) const;

 private:
  std::string area_;
  uint32_t problemsBefore_, unreadBefore_;
};

}  // namespace korv::util
