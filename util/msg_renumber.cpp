// A kill in the middle of the renames must not lose the LASTREAD pointer: the renames and the
// new LASTREAD number are written to an intent file first, and whoever finds that file completes
// them. Renames go in ascending order of the new numbers, so each target name is free.
#include "util/msg_renumber.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "msgbase/msglastread.h"
#include "msgbase/msgscan.h"
#include "platform/hostfile.h"
#include "platform/swap.h"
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
  int fd = CreateFile(hostDir + kIntentFile, CreateMode::Replace);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size()) && FlushFd(fd);
  close(fd);
  return ok && FlushDirectoryOf(hostDir + kIntentFile);
}

// A *.MSG name (any letter case) of a number from 1 to 65535.
std::optional<uint16_t> MsgNameNumber(const std::string& name) {
  if (name.size() < 5 || UpperText(name.substr(name.size() - 4)) != ".MSG") return std::nullopt;
  const std::string digits = name.substr(0, name.size() - 4);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::optional<uint16_t> n = FtnParseNumber(digits);
  return n && *n != 0 ? n : std::nullopt;
}

// "N.MSG<tab>M.MSG" or "LASTREAD<tab>n": anything else is not ours.
bool ParseIntentLine(const std::string& line, Plan& plan) {
  const size_t tab = line.find('\t');
  if (tab == std::string::npos) return false;
  const std::string a = line.substr(0, tab), b = line.substr(tab + 1);
  if (a == "LASTREAD") {
    std::optional<uint16_t> n = b.find_first_not_of("0123456789") == std::string::npos ? FtnParseNumber(b) : std::nullopt;
    if (!n || *n == 0) return false;
    plan.lastRead = n;
    return true;
  }
  std::optional<uint16_t> from = MsgNameNumber(a);
  if (!from || !MsgNameNumber(b)) return false;
  plan.renames.push_back({a, b, *from});
  return true;
}

// The lines of the intent file whatever their length; false when it cannot be read.
bool ReadIntentLines(const std::string& hostPath, std::vector<std::string>& lines) {
  constexpr size_t kMaxIntentSize = 4 << 20;  // 65,535 renames of the longest names fit
  int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text(kMaxIntentSize + 1, '\0');
  long n = ReadFull(fd, text.data(), text.size());
  close(fd);
  if (n < 0 || size_t(n) > kMaxIntentSize) return false;
  text.resize(size_t(n));
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    lines.push_back(text.substr(at, eol - at));
    at = eol + 1;
  }
  return true;
}

bool Untrusted(const std::string& directory, const std::string& why) {
  LogTimed("[RenumberMSGArea] " + directory + kIntentFile + " " + why + "; area left alone until it is looked at");
  return false;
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

bool MsgCompleteRenumber(const std::string& directory) {
  std::string host;
  if (!HostDirectory(directory, host) || !HostExists(host + kIntentFile)) return true;
  std::vector<std::string> lines;
  if (!ReadIntentLines(host + kIntentFile, lines)) return Untrusted(directory, "cannot be read");
  // Without its end mark the file was cut short while being written: no rename had begun.
  if (lines.empty() || lines.back() != "END") {
    unlink((host + kIntentFile).c_str());
    return true;
  }
  lines.pop_back();
  Plan plan;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!ParseIntentLine(lines[i], plan)) return Untrusted(directory, "line " + std::to_string(i + 1) + " is damaged");
  for (const Rename& r : plan.renames)
    if (HostExists(host + r.from) && !HostExists(host + r.to) && !RenameInDirectory(host, r.from, r.to))
      return Untrusted(directory, "cannot be completed: renaming " + r.from + " to " + r.to + ": " +
                                      std::strerror(errno));
  if (plan.lastRead && !MsgWriteLastRead(directory, *plan.lastRead))
    return Untrusted(directory, "cannot be completed: the LASTREAD file cannot be written");
  unlink((host + kIntentFile).c_str());
  LogTimed("Completed the interrupted renumbering of " + directory);
  return true;
}

bool MsgRenumber(const AreaRecord& area, Progress& progress) {
  const std::string dir = MsgDirectory(area.Text(area::FidoPath));
  if (!MsgCompleteRenumber(dir)) return false;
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
  // After a failure the intent file stays: the next run over the area completes the renumbering,
  // and until then the LASTREAD pointer and the numbers stay consistent with it.
  for (const Rename& r : plan.renames) {
    if (RenameInDirectory(host, r.from, r.to)) continue;
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[RenumberMSGArea] Error renaming " +
                                                                    std::to_string(r.oldNumber));
    return false;
  }
  if (plan.lastRead && !MsgWriteLastRead(dir, *plan.lastRead)) return false;
  if (!plan.renames.empty()) unlink((host + kIntentFile).c_str());
  return false;
}

}  // namespace korv::util
