// A kill in the middle of the renames must not lose the LASTREAD pointer: the renames and the
// new LASTREAD number go through a swap intent file first, and whoever finds that file completes
// them. Renames go in ascending order of the new numbers, so each target name is free.
#include "util/msg_renumber.h"

#include <algorithm>
#include <optional>

#include "msgbase/msglastread.h"
#include "msgbase/msgscan.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text.h"

namespace korv::util {

namespace {

constexpr char kIntentFile[] = "RENUM.$$S";
constexpr char kLastReadStep[] = "LASTREAD";

struct Plan {
  std::vector<Replacement> moves;
  std::optional<uint16_t> lastRead;  // the new LASTREAD number, when it changes
};

// A *.MSG name (any letter case) of a number from 1 to 65535.
std::optional<uint16_t> MsgNameNumber(const std::string& name) {
  if (name.size() < 5 || UpperText(name.substr(name.size() - 4)) != ".MSG") return std::nullopt;
  const std::string digits = name.substr(0, name.size() - 4);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  std::optional<uint16_t> n = FtnParseNumber(digits);
  return n && *n != 0 ? n : std::nullopt;
}

bool IsRenumberMove(const Replacement& r) { return r.move && MsgNameNumber(r.work) && MsgNameNumber(r.target); }

// The new LASTREAD number a step "LASTREAD<tab>n" sets; anything else is not ours.
std::optional<uint16_t> LastReadOf(const SwapStep& step) {
  if (step.name != kLastReadStep || step.value.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  std::optional<uint16_t> n = FtnParseNumber(step.value);
  return n && *n != 0 ? n : std::nullopt;
}

SwapSteps LastReadSteps(const std::string& dir, std::optional<uint16_t> lastRead) {
  SwapSteps s;
  if (lastRead) s.steps.push_back({kLastReadStep, std::to_string(*lastRead)});
  s.valid = [](const SwapStep& step) { return LastReadOf(step).has_value(); };
  s.run = [dir](const SwapStep& step) { return MsgWriteLastRead(dir, *LastReadOf(step)); };
  return s;
}

Plan MakePlan(const std::string& dir, const std::vector<MsgFile>& files, const MsgLastRead& lastRead) {
  Plan plan;
  std::optional<uint16_t> lastReadAt;
  for (size_t i = 0; i < files.size(); ++i) {
    const uint16_t j = uint16_t(i + 1);
    if (files[i].number != j) plan.moves.push_back({dir + files[i].name, dir + MsgFileName(j), "", true});
    if (lastRead.found && !lastReadAt && files[i].number == lastRead.number) lastReadAt = j;
  }
  if (lastRead.found && files.empty()) plan.lastRead = 1;
  else if (lastReadAt && *lastReadAt != lastRead.number) plan.lastRead = lastReadAt;
  return plan;
}

// Logs the failed file call of a renumbering of dir as a DOS error.
void Report(const std::string& dir, const SwapFailure& failure) {
  if (failure.to == kLastReadStep) return;  // MsgWriteLastRead reported it
  const std::string what =
      failure.from.empty() ? "Cannot write " + dir + kIntentFile
                           : "Error renaming " + std::to_string(MsgNameNumber(failure.from.substr(dir.size())).value_or(0));
  ReportDosError(DosErrorFromErrno(failure.err, IoDirection::Write), "[RenumberMSGArea] " + what);
}

}  // namespace

bool MsgCompleteRenumber(const std::string& directory) {
  const std::string dir = WithTrailingSeparator(directory);
  SwapFailure failure;
  switch (SwapRecover(dir + kIntentFile, IsRenumberMove, failure, LastReadSteps(dir, std::nullopt))) {
    case SwapRecovery::NothingToDo: return true;
    case SwapRecovery::Completed: LogTimed("Completed the interrupted renumbering of " + directory); return true;
    case SwapRecovery::Failed: break;
  }
  LogTimed("[RenumberMSGArea] " + failure.Describe() + "; area left alone until it is looked at");
  return false;
}

bool MsgRenumber(const AreaRecord& area, Progress& progress) {
  const std::string dir = WithTrailingSeparator(MsgDirectory(area.Text(area::FidoPath)));
  if (!MsgCompleteRenumber(dir)) return false;
  progress.AreaType("Fido *.MSG ");
  progress.Status("Scanning   ");
  std::vector<MsgFile> files;
  if (!MsgScan(dir, files)) return false;
  progress.Status("Sorting    ");
  std::stable_sort(files.begin(), files.end(), [](const MsgFile& a, const MsgFile& b) { return a.number < b.number; });
  const Plan plan = MakePlan(dir, files, MsgReadLastRead(dir));
  progress.Status("Updating");
  progress.ThisArea(uint32_t(files.size()), 0);
  if (plan.moves.empty()) {
    if (plan.lastRead) MsgWriteLastRead(dir, *plan.lastRead);
    return false;
  }
  // After a failure the intent file stays: the next run over the area completes the renumbering,
  // and until then the LASTREAD pointer and the numbers stay consistent with it.
  SwapFailure failure;
  if (!SwapCommit(dir + kIntentFile, plan.moves, failure, LastReadSteps(dir, plan.lastRead))) Report(dir, failure);
  return false;
}

}  // namespace korv::util
