#include "util/driver.h"

#include <string>

#include "core/log.h"
#include "msgbase/base_identity.h"
#include "platform/hostpath.h"
#include "tdb/basetype.h"
#include "tdb/config.h"
#include "tdb/database_sets.h"
#include "core/text.h"
#include "platform/clock.h"
#include "util/squish_index.h"
#include "util/jam_index.h"
#include "util/jam_renumber.h"
#include "util/jam_link.h"
#include "util/msg_link.h"
#include "util/squish_link.h"
#include "util/jam_purge.h"
#include "util/msg_purge.h"
#include "util/squish_purge.h"
#include "util/msg_renumber.h"
#include "util/purge.h"
#include "util/check_report.h"
#include "util/database_check.h"
#include "util/jam_check.h"
#include "util/msg_check.h"
#include "util/squish_check.h"

namespace korv::util {

namespace {

enum class Types { AnyBase, MsgOnly, JamOnly };

struct Command {
  const char* title;
  const char* started;
  const char* pcBoard;  // what a type 4 area logs; null: nothing
  const char* status;   // the status shown for the whole run; null: set by each area
  Types types;
  bool renumber;        // counts processed areas only, does the netmail and private bases
  bool giveUpSlice;
  FormatOperations ops;
  void (*before)() = nullptr;  // runs after the start lines, before the areas
};

struct Run {
  const Command& command;
  Progress& progress;
  uint32_t groupMask;
  // The configured mail bases and the bases handled so far: no area reaches one of them.
  BaseOwners bases{Config().record, CurrentDirectory()};
  uint32_t counted = 0, processed = 0;
  bool aborted = false;
};

AreaOperation For(const FormatOperations& ops, BaseType type) {
  switch (type) {
    case BaseType::Msg: return ops.msg;
    case BaseType::Squish: return ops.squish;
    case BaseType::Jam: return ops.jam;
    default: return nullptr;
  }
}

bool Selected(const Run& r, const AreaRecord& area) {
  if (area.Byte(area::Deleted)) return false;
  const BaseType type = BaseTypeOf(area.Byte(area::FidoBaseType));
  bool typeOk = r.command.types == Types::AnyBase ? type != BaseType::None
                : r.command.types == Types::MsgOnly ? type == BaseType::Msg
                                                    : type == BaseType::Jam;
  if (!typeOk) return false;
  if (r.command.types != Types::JamOnly && TrimRight(area.Text(area::FidoName)).empty()) return false;
  return (area.Dword(area::Groups) & r.groupMask) != 0;
}

// Whether the area's base is free to be handled: not a mail base (a netmail area may handle the
// netmail directory), not one handled already for an earlier area, and a place of its own.
// The netmail and private bases of the configuration (nr 0) are handled as they are.
bool BaseFree(Run& r, const AreaRecord& area, uint32_t nr) {
  const BaseIdentity base = r.bases.Describe(area);
  const bool netmailArea = area.Byte(area::AreaType) == 1;
  // A path that names no base at all is left to the operation, which reports it.
  const std::string why = nr != 0 && base.Valid() ? r.bases.Refusal(base, netmailArea) : "";
  if (!why.empty()) {
    LogTimed("[Driver] " + TrimRight(area.Text(area::FidoName)) + " skipped: " + why);
    return false;
  }
  r.bases.Claim(base, nr, area.Text(area::FidoName), netmailArea);
  return true;
}

// Runs the operation of the area's base type; true when the user aborted.
bool Process(Run& r, const AreaRecord& area, uint32_t nr) {
  ++r.processed;
  r.progress.ThisArea(0, 0);
  r.progress.AreaName(TrimRight(area.Text(area::FidoName)));
  const BaseType type = BaseTypeOf(area.Byte(area::FidoBaseType));
  if (type == BaseType::PcBoard) {
    if (r.command.pcBoard) LogTimed(r.command.pcBoard);
    return false;
  }
  if (TrimRight(area.Text(area::FidoPath)).empty()) {
    // Without a path the base would be looked for in whatever the current directory is.
    LogTimed("[Driver] " + TrimRight(area.Text(area::FidoName)) + " has no Fido path; skipped");
    return false;
  }
  AreaOperation op = For(r.command.ops, type);
  if (!op) return false;  // a base type no operation knows
  if (!BaseFree(r, area, nr)) return false;
  bool aborted = op(area, r.progress);
  r.progress.AddTotalMessages(r.progress.Done());
  return aborted;
}

// The netmail or private base of the configuration, as an area of its own.
bool ProcessConfigured(Run& r, BaseType wanted, uint32_t typeField, TextField pathField, const char* name) {
  const ConfigRecord& cfg = Config().record;
  if (BaseTypeOf(cfg.Byte(typeField)) != wanted) return false;
  AreaRecord area;
  area.SetText(area::FidoName, name);
  area.SetText(area::FidoPath, cfg.Text(pathField));
  area.SetByte(area::FidoBaseType, StoredBaseType(wanted));
  r.progress.AreaCount(++r.counted, AreaCount());
  return Process(r, area, 0);
}

void Walk(Run& r) {
  const uint32_t total = AreaCount();
  AreaRecord area;
  for (uint32_t i = 1; i <= total; ++i) {
    if (r.progress.StopRequested(r.command.giveUpSlice)) {
      r.progress.Status("Aborted  ");
      r.aborted = true;
      return;
    }
    AreaRead(i, area);
    if (!r.command.renumber) r.progress.AreaCount(++r.counted, total);
    if (!Selected(r, area)) continue;
    if (r.command.renumber) r.progress.AreaCount(++r.counted, total);
    if (Process(r, area, i) && !r.command.renumber) {
      r.aborted = true;
      return;
    }
  }
}

std::string GroupLetters(uint32_t mask) {
  std::string letters;
  for (int k = 0; k < 26; ++k)
    if (mask & (1u << k)) letters += char('A' + k);
  return letters;
}

void Start(Run& r) {
  LogTimed(r.command.started);
  if (r.groupMask != kAllGroups) LogTimed("Only processing for areas in groups " + GroupLetters(r.groupMask));
}

// True when the walk was aborted.
bool Drive(const Command& command, uint32_t groupMask, void (*summary)(const Run&)) {
  Progress progress(command.title);
  Run r{command, progress, groupMask};
  Start(r);
  if (command.status) progress.Status(command.status);
  if (command.before) command.before();
  if (command.renumber && groupMask == kAllGroups) {
    const BaseType wanted = command.types == Types::MsgOnly ? BaseType::Msg : BaseType::Jam;
    bool skip = ProcessConfigured(r, wanted, cfg::NetmailType, cfg::NetmailPath, "NETMAIL") || progress.StopRequested();
    if (!skip) ProcessConfigured(r, wanted, cfg::PrivateMailType, cfg::PrivateMailPath, "PRIVATE SCAN");
  }
  Walk(r);
  summary(r);
  LogClose();
  return r.aborted;
}

std::string Count(uint32_t n) { return std::to_string(n); }

const Command kLink = {" Link ", "Started linking messages in areas", "Cannot link PC-Board areas yet", nullptr,
                       Types::AnyBase, false, false, {MsgLink, SquishLink, JamLink}};
const Command kPurge = {" Purge ", "Started purging all areas", "Cannot purge PC-Board areas yet", nullptr,
                        Types::AnyBase, false, true, {MsgPurge, SquishPurge, JamPurge}};
const Command kIndex = {" Index ", "Started indexing all areas", "Cannot yet re-index for PC-board",
                        "Rebuilding Index ", Types::AnyBase, false, true, {nullptr, SquishIndex, JamIndex}};  // *.MSG has no index
const Command kRenumJam = {" Renumber ", "Started renumbering all JAM areas", nullptr, nullptr,
                           Types::JamOnly, true, true, {nullptr, nullptr, JamRenumber}};
const Command kRenum = {" Renumber *.MSG ", "Started renumbering all *.MSG areas", nullptr, nullptr,
                        Types::MsgOnly, true, true, {MsgRenumber, nullptr, nullptr}};
const Command kCheck = {" Check ", "Started checking the databases and all areas", "Cannot check PC-Board areas yet",
                        "Checking ", Types::AnyBase, false, true, {MsgCheck, SquishCheck, JamCheck}, DatabaseCheck};
}  // namespace

void UtilLinkAll(uint32_t groupMask) {
  Drive(kLink, groupMask, [](const Run& r) {
    LogTimed(r.aborted ? "Linking aborted" : "Linking completed");
    LogIndented("Linked " + Count(r.progress.TotalMessages()) + " messages in " + Count(r.processed) + " areas.");
  });
}

void UtilPurgeAll(uint32_t groupMask) {
  PurgeSetNow(SecondsAsIfUtc(LocalNow()));
  Drive(kPurge, groupMask, [](const Run& r) {
    LogTimed("Purging finished");
    LogIndented("Purged " + std::to_string(r.progress.PurgedBytes()) + " bytes in " + Count(r.processed) + " areas.");
  });
}

void UtilIndexAll(uint32_t groupMask) {
  Drive(kIndex, groupMask, [](const Run& r) {
    LogTimed("Indexing finished");
    LogIndented("Indexed " + Count(r.progress.TotalMessages()) + " messages in " + Count(r.processed) + " areas.");
  });
}

void UtilRenumberJamAll(uint32_t groupMask) {
  Drive(kRenumJam, groupMask, [](const Run& r) {
    LogTimed(r.aborted ? "Renumber JAM areas aborted" : "Renumber JAM areas completed");
    LogIndented("Renumbered " + Count(r.processed) + " JAM areas, containing " + Count(r.progress.TotalMessages()) +
                " messages.");
  });
}

void UtilRenumberMsgAll(uint32_t groupMask) {
  Drive(kRenum, groupMask, [](const Run& r) {
    LogTimed(r.aborted ? "Renumber aborted" : "Renumber completed");
    LogIndented("Renumbered " + Count(r.processed) + " areas, containing " + Count(r.progress.TotalMessages()) +
                " messages.");
  });
}

int UtilCheckAll(uint32_t groupMask) {
  CheckReset();
  const bool aborted = Drive(kCheck, groupMask, [](const Run& r) {
    LogTimed(r.aborted ? "Checking aborted" : "Checking finished");
    LogIndented("Checked " + Count(r.progress.TotalMessages()) + " messages in " + Count(r.processed) + " areas; " +
                Count(CheckProblems()) + " problems found.");
  });
  return aborted && CheckExitCode() == kCheckSound ? kCheckFailed : CheckExitCode();
}

}  // namespace korv::util
