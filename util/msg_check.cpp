/*
 * Checks a *.MSG directory without writing to it: each scanned message file is counted in progress
 * and reported when it repeats the number of the file before it or is shorter than a message
 * header, then LASTREAD is checked for a whole number of words. The count of files scanned goes to
 * the area's summary; a failed scan is recorded as not read.
 */
#include "util/msg_check.h"

#include <cerrno>
#include <vector>

#include "core/text.h"
#include "msgbase/msgheader.h"
#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "util/check_report.h"

namespace korv::util {

namespace {

// LASTREAD holds one word per user; other programs keep the words of further users after ours.
void CheckLastRead(const std::string& dir) {
  const std::string file = dir + "LASTREAD";
  std::string host;
  bool exists = false;
  // A LASTREAD that cannot be located or does not exist is not checked.
  if (!LocateFile(file, host, exists) || !exists) return;
  const uint64_t size = FileSize(file);
  // Sizes 0, 1 and 3 are reported; 2 and 4 pass.
  if (size < 2 || size % 2 != 0)
    CheckProblem(file, "", "size " + std::to_string(size) + " is no whole number of words", repair::kRemove);
}

// The message files of the directory.
uint32_t CheckDirectory(const std::string& dir, Progress& progress) {
  std::vector<MsgFile> files;
  if (!MsgScan(dir, files)) {
    CheckNotRead();  // reported by the scan
    return 0;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    progress.AddDone();
    // Only neighbours in the scan's order are compared.
    if (i > 0 && files[i].number == files[i - 1].number)
      CheckProblem(dir + files[i].name, "", "a second file of message " + std::to_string(files[i].number), repair::kRename);
    if (files[i].size < msghdr::kSize)
      CheckProblem(dir + files[i].name, "", "shorter than a message header (" + std::to_string(files[i].size) + " bytes)",
                   repair::kRemove);
  }
  CheckLastRead(dir);
  return uint32_t(files.size());
}

}  // namespace

bool MsgCheck(const AreaRecord& area, Progress& progress) {
  progress.AreaType("Fido *.MSG");
  AreaCheck check(TrimRight(area.Text(area::FidoName)));
  check.Summary(CheckDirectory(MsgDirectory(area.Text(area::FidoPath)), progress));
  // Any damage found goes through CheckProblem, never through the result.
  return false;
}

}  // namespace korv::util
