// A kill in the middle of the renames must not lose the LASTREAD pointer: the renames and the
// new LASTREAD number are written to an intent file first, and whoever finds that file completes
// them. Renames go in ascending order of the new numbers, so each target name is free.
#include "util/msg_renumber.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "msgbase/msglastread.h"
#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "platform/textfile.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"

namespace korv::util {

namespace {

constexpr char kIntentFile[] = "RENUM.$$S";

struct Rename {
  std::string from, to;
  uint16_t oldNumber;
};

struct Plan {
  std::vector<Rename> renames;
  std::optional<uint16_t> lastRead;  // the new LASTREAD number, when it changes
};

bool HostDirectory(const std::string& dir, std::string& host) {
  bool exists = false;
  if (!LocateFile(dir, host, exists) || !exists) return false;
  if (host.empty() || host.back() != '/') host += '/';
  return true;
}

bool HostExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

bool WriteIntent(const std::string& hostDir, const Plan& plan) {
  std::string text;
  for (const Rename& r : plan.renames) text += r.from + "\t" + r.to + "\n";
  if (plan.lastRead) text += "LASTREAD\t" + std::to_string(*plan.lastRead) + "\n";
  text += "END\n";
  int fd = open((hostDir + kIntentFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  close(fd);
  int dirFd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return ok;
}

Plan MakePlan(const std::vector<MsgFile>& files, const MsgLastRead& lastRead) {
  Plan plan;
  std::optional<uint16_t> lastReadAt;
  for (size_t i = 0; i < files.size(); ++i) {
    const uint16_t j = uint16_t(i + 1);
    if (files[i].number != j) plan.renames.push_back({files[i].name, MsgFileName(j), files[i].number});
    if (lastRead.found && !lastReadAt && files[i].number == lastRead.number) lastReadAt = j;
  }
  if (lastRead.found && files.empty()) plan.lastRead = 1;
  else if (lastReadAt && *lastReadAt != lastRead.number) plan.lastRead = lastReadAt;
  return plan;
}

}  // namespace

void MsgCompleteRenumber(const std::string& directory) {
  std::string host;
  if (!HostDirectory(directory, host) || !HostExists(host + kIntentFile)) return;
  TextFileReader in;
  if (!in.Open(host + kIntentFile)) return;
  std::vector<std::string> lines;
  std::string line;
  while (in.ReadLine(line)) lines.push_back(line);
  in.Close();
  // Without its end mark the file was cut short while being written: no rename had begun.
  if (lines.empty() || lines.back() != "END") {
    unlink((host + kIntentFile).c_str());
    return;
  }
  for (const std::string& l : lines) {
    size_t tab = l.find('\t');
    if (tab == std::string::npos) continue;
    std::string a = l.substr(0, tab), b = l.substr(tab + 1);
    if (a == "LASTREAD") MsgWriteLastRead(directory, uint16_t(std::stoul(b)));
    else if (HostExists(host + a) && !HostExists(host + b)) RenameInDirectory(host, a, b);
  }
  unlink((host + kIntentFile).c_str());
  LogTimed("Completed the interrupted renumbering of " + directory);
}

bool MsgRenumber(const AreaRecord& area, Progress& progress) {
  const std::string dir = MsgDirectory(area.Text(area::FidoPath));
  MsgCompleteRenumber(dir);
  progress.AreaType("Fido *.MSG ");
  progress.Status("Scanning   ");
  std::vector<MsgFile> files;
  std::string host;
  if (!MsgScan(dir, files) || !HostDirectory(dir, host)) return false;
  progress.Status("Sorting    ");
  std::stable_sort(files.begin(), files.end(), [](const MsgFile& a, const MsgFile& b) { return a.number < b.number; });
  const Plan plan = MakePlan(files, MsgReadLastRead(dir));
  progress.Status("Updating");
  progress.ThisArea(uint32_t(files.size()), 0);
  if (!plan.renames.empty() && !WriteIntent(host, plan)) {
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[RenumberMSGArea] Cannot write " + dir + kIntentFile);
    return false;
  }
  for (const Rename& r : plan.renames) {
    if (RenameInDirectory(host, r.from, r.to)) continue;
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[RenumberMSGArea] Error renaming " +
                                                                    std::to_string(r.oldNumber));
    unlink((host + kIntentFile).c_str());
    return false;
  }
  if (plan.lastRead) MsgWriteLastRead(dir, *plan.lastRead);
  if (!plan.renames.empty()) unlink((host + kIntentFile).c_str());
  return false;
}

}  // namespace korv::util
