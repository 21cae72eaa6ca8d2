/*
 * Lists, deletes and renames the numbered message files of a *.MSG directory. MsgScan reads every
 * directory entry and hands it to Consider. Consider keeps a name only if it ends in .MSG in any
 * letter case, WordValue reads its stem as a nonzero 16-bit number, and it is a regular file. Each
 * kept file records its number, its name as found, a DOS timestamp and its size. Every routine
 * first passes its directory through MsgDirectory, so file names are simply appended to it.
 */
#include "msgbase/msgscan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"

namespace korv {

namespace {

constexpr std::string_view kExtension = ".MSG";

bool HasMsgExtension(std::string_view name) {
  return name.size() >= kExtension.size() && UpperText(name.substr(name.size() - kExtension.size())) == kExtension;
}

// The number of "digits.MSG"; nothing else counts, so no other file is ever touched.
std::optional<uint16_t> MessageNumber(std::string_view name) {
  // Only names HasMsgExtension accepted get here, so the substr drops exactly the four-character
  // extension: "0012.msg" leaves "0012".
  const std::optional<uint16_t> number = WordValue(name.substr(0, name.size() - kExtension.size()));
  // An empty optional compares unequal to 0 and passes through unchanged; only a parsed value of 0
  // is refused, since 0 is no message number.
  if (number == 0) return std::nullopt;
  return number;
}

// Adds the entry when it is a message file; reports it when its name or kind does not fit.
void Consider(int dirFd, const char* entryName, std::vector<MsgFile>& files) {
  std::string name = entryName;
  if (!HasMsgExtension(name)) return;
  std::optional<uint16_t> number = MessageNumber(name);
  if (!number) {
    LogIndented("Ignoring invalid name " + name);
    return;
  }
  struct stat st {};
  // With flags 0, fstatat follows a symbolic link, so a link to a regular file is kept;
  // directories and other kinds are logged and skipped.
  if (fstatat(dirFd, entryName, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
    LogIndented("Ignoring " + name + ": not a message file");
    return;
  }
  files.push_back({*number, name, DosFromUnix(st.st_mtime), static_cast<uint64_t>(st.st_size)});
}

}  // namespace

std::string MsgDirectory(std::string_view directory) { return WithTrailingSeparator(TrimRight(directory)); }

std::string MsgFileName(uint16_t number) { return std::to_string(number) + std::string(kExtension); }

bool MsgScan(std::string_view directory, std::vector<MsgFile>& files) {
  files.clear();
  const std::string dir = MsgDirectory(directory);
  if (dir.empty()) {
    LogTimed("[MsgScan] No directory given; nothing scanned");
    return false;
  }
  std::string host;
  bool exists = false;
  DIR* d = nullptr;
  // A directory LocateFile finds absent is an empty area, not an error. When LocateFile itself
  // fails, exists stays false and d stays null, so the failure is reported below with the current
  // errno.
  if (LocateFile(dir, host, exists) && !exists) return true;
  if (exists) d = opendir(host.c_str());
  if (!d) {
    ReportDosError(DosErrorFromErrno(errno), "[MsgScan] Unable to search " + dir);
    return false;
  }
  while (dirent* e = readdir(d)) Consider(dirfd(d), e->d_name, files);
  closedir(d);
  // readdir gives entries in no set order. Sorting by number, then by name, puts files with the
  // same number (12.MSG and 012.MSG) side by side in a fixed order.
  std::sort(files.begin(), files.end(),
            [](const MsgFile& a, const MsgFile& b) { return a.number != b.number ? a.number < b.number : a.name < b.name; });
  return true;
}

bool MsgDelete(std::string_view directory, const MsgFile& file, std::string_view areaName) {
  if (RemoveFile(MsgDirectory(directory) + file.name)) return true;
  ReportDosError(DosErrorFromErrno(errno, IoDirection::Write),
                 "Error deleting fido " + std::to_string(file.number) + ".MSG message from " + std::string(areaName));
  return false;
}

uint8_t MsgRename(std::string_view directory, const MsgFile& file, uint16_t newNumber) {
  const std::string dir = MsgDirectory(directory);
  // RenameNoReplace refuses an existing target, so a rename never overwrites another message;
  // errno then yields the DOS code.
  if (RenameNoReplace(dir + file.name, dir + MsgFileName(newNumber))) return 0;
  return DosErrorFromErrno(errno, IoDirection::Write);
}

}  // namespace korv
