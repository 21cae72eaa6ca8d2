/*
 * Keeps the single configuration record in g_config: sets its defaults, loads it, saves it and
 * tells whether the file on disk differs. ConfigLoad first completes any interrupted upgrade or
 * database swap. It then opens kConfigFile, or, only when that is missing, the same name under the
 * KORVANE directory; it checks the header, reads record 1 and fills the derived paths. Saving
 * writes a work file beside the target and renames it over. ConfigChanged reads the file afresh
 * and compares both records after Canonical.
 */
#include "tdb/config.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/text.h"
#include "platform/cp437.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "tdb/database_swap.h"
#include "tdb/recfile.h"

namespace korv {

namespace {

using namespace cfg;

Configuration g_config;
// Set by WriteConfigFile on every call, and 0 after a success.
uint16_t g_lastDosError = 0;

// One byte per entry, 128 in all, which ConfigSetDefaults copies to AsciiConversion + i. The
// assertion keeps the count exact without the terminator.
constexpr char kAsciiConversionDefault[] =
    "cueaaaaceeeiiiAAE*AooouuyOU****faioueN**?++**!<>***|++++++|+++++++++-++++++++-+++++++++++++"
    "*****abcdE***********=******=********";
static_assert(sizeof kAsciiConversionDefault - 1 == 128);

// A null entry leaves that archiver's command as 79 blanks, while the empty string among the
// unpack defaults makes an empty text instead.
constexpr const char* kPackDefaults[kArchiverCount] = {
    "PKPAK -OCT A", "ARJ A -E", "LHA A /M", "PAK A", "PKZIP -A", "ZOO -Add", "RAR A", nullptr, nullptr};
constexpr const char* kUnpackDefaults[kArchiverCount] = {
    "PKUNPAK /R", "ARJ E -N", "LHA E", "PAK E /WN", "PKUNZIP -O", "ZOO -Extract", "RAR E", "", nullptr};
// Defaults for copy headers 1 to 9; later headers start empty.
constexpr const char* kCopyHeaderDefaults[] = {"From:",         "To:",   "Subject:",
                                               "Date:",         "Message-Id:",
                                               "Organization:", "From", "Path:",
                                               "Newsgroups:"};

// Lists every text field that Canonical and ConfigTrim walk. Repeated fields appear by index, and
// each forward entry's fields are placed at the entry's base plus the field's own offset.
std::vector<TextField> BuildTextFields() {
  std::vector<TextField> f = {SystemPath,       SysopName,       OversizedPath,    LogFileName,
                              OutboundDir,      NetmailPath,     BadmailPath,      DupemailPath,
                              AutoCreatePath,   UucpSpoolPath,   SmartHost,        SystemUucpName,
                              Backbone,         Organization,    UucpPackCommand,  UucpUnpackCommand,
                              GzipCommand,      GunzipCommand,   PrivateMailPath,  MailerRescanFile,
                              DBridgeQueue,     AreafixName,     NewsfixName,      SwapFilePath,
                              GatewayUserName,  AdminFidoName,   AdminEmail,       TimeZone,
                              NetmailFilesPath, PrivateFilesPath, DrivesToCheck,   EditorRescanFile};
  for (int i = 1; i <= 2; ++i) f.push_back(InboundDir(i));
  for (int i = 1; i <= 2; ++i) f.push_back(Origin(i));
  for (int t = 0; t < kArchiverCount; ++t) {
    f.push_back(FidoPackCommand(t));
    f.push_back(FidoUnpackCommand(t));
  }
  for (int i = 1; i <= 6; ++i) f.push_back(SystemDomain(i));
  for (int i = 1; i <= 10; ++i) f.push_back(PrivateSearchText(i));
  for (int i = 1; i <= kAreafixForwardCount; ++i) {
    uint32_t base = AreafixForward(i);
    for (TextField t : {afw::AreaListPath, afw::AreaManager, afw::Password})
      f.push_back({base + t.offset, t.max});
  }
  for (int i = 1; i <= kNewsfixForwardCount; ++i) {
    uint32_t base = NewsfixForward(i);
    for (TextField t : {nfw::UplinkName, nfw::NewsgroupsListPath}) f.push_back({base + t.offset, t.max});
  }
  for (int i = 1; i <= kCopyHeaderCount; ++i) f.push_back(CopyHeaderName(i));
  return f;
}

const std::vector<TextField>& TextFields() {
  static const std::vector<TextField> fields = BuildTextFields();
  return fields;
}

void Print(std::string_view cp437) { ConsoleWrite(cp437); }

// Missing is kept apart from Failed so that ConfigLoad tries the KORVANE directory only when the
// file is absent.
enum class ReadOutcome { Ok, Missing, Failed };

std::string DirectoryOf(const std::string& name);

// An upgrade killed halfway through replacing the file is completed before it is read; one that
// cannot be completed leaves the file unread.
bool CompleteInterruptedUpgrade(const std::string& name) {
  SwapFailure failure;
  // The recovery record KRVCFG.$$S and the work, target and old files are all taken in the
  // configuration's own directory.
  switch (SwapRecover(DirectoryOf(name) + "KRVCFG.$$S", {{"KRVCFG.$$$", "KRVCFG.TDB", "KRVCFG.OLD"}}, failure)) {
    case SwapRecovery::Completed: Print("\xFE Completed the interrupted upgrade of " + name + "\n"); return true;
    case SwapRecovery::Failed:
      Print("\xFE Cannot complete the interrupted upgrade of " + name + ": " + failure.Describe() + "\n");
      return false;
    case SwapRecovery::NothingToDo: return true;
  }
  // A value outside the three cases also leaves the file unread.
  return false;
}

// Opens name; Missing only when the file truly is not there. A swap that replaces the
// configuration with the databases (a setup load) is completed first, so that no program runs
// on the old configuration beside the new databases.
ReadOutcome OpenConfig(const std::string& name, int& slot) {
  // Both recoveries run before the open. If either fails, the whole load is Failed, so no fallback
  // directory is tried.
  if (!CompleteInterruptedUpgrade(name) || !DbCompleteInterruptedSwaps(DirectoryOf(name))) return ReadOutcome::Failed;
  RecSlotResult r = RecOpen(name);
  if (r.result == kRecOk) {
    slot = r.slot;
    return ReadOutcome::Ok;
  }
  // Any other open error, such as denied access, is Failed rather than Missing.
  if (r.result == kRecOpenFailed && RecLastErrno() == ENOENT) return ReadOutcome::Missing;
  return ReadOutcome::Failed;
}

// Checks the header and reads record 1 of an open configuration file, then closes it.
bool ReadRecord(int slot, const std::string& name, ConfigRecord& rec, bool quiet) {
  std::string header = RecGetHeader(slot);
  if (header != kConfigHeader) {
    if (!quiet) {
      // A header that starts like a configuration header but differs asks for the upgrade program;
      // any other header means a foreign file. quiet suppresses both messages.
      if (header.compare(0, 15, "Korvane Config ") == 0 && header.size() >= 15)
        Print("\xFE Please upgrade your configuration databases with the upgrade program.\n"
              "  File used was " + name);
      else
        Print(" \xFE Incompatible database type for KRVCFG.TDB");
      Print("\a\n");
    }
    RecClose(slot);
    return false;
  }
  RecSetSize(slot, kRecordSize);
  bool ok = RecRead(slot, 1, rec.Span());
  // The slot is closed on every path, whether the read succeeded or not.
  RecClose(slot);
  if (!ok && !quiet) Print("\xFE Cannot read the configuration record of " + name + "\n");
  return ok;
}

// Fills the derived paths (and the record fields when they fit) from what was loaded.
void Normalise(Configuration& c) {
  ConfigRecord& rec = c.record;
  c.systemPath = rec.Text(SystemPath);
  // An empty system path becomes the current directory. The record keeps it only when it fits
  // SystemPath.max; otherwise the record and systemPath disagree.
  if (c.systemPath.empty()) {
    c.systemPath = CurrentDirectory();
    if (c.systemPath.size() <= SystemPath.max) rec.SetText(SystemPath, c.systemPath);
  }
  c.logFileName = rec.Text(LogFileName);
  // A log name with no separator, such as the default KORVANE.LOG, is placed in the system path.
  if (LastSeparator(c.logFileName) == std::string::npos) {
    c.logFileName = WithTrailingSeparator(c.systemPath) + c.logFileName;
    if (c.logFileName.size() <= LogFileName.max) rec.SetText(LogFileName, c.logFileName);
  }
  for (int i = 1; i <= kNewsfixForwardCount; ++i) {
    uint32_t group = NewsfixForward(i) + nfw::Group;
    if (rec.Byte(group) > 25) rec.SetByte(group, 0);
  }
}

// Zero the bytes after each text so that two records compare by their texts' values.
ConfigRecord Canonical(ConfigRecord rec) {
  // Trimming first means trailing blanks and a "<NOT USED>" search text do not count as a change.
  ConfigTrim(rec);
  for (TextField f : TextFields()) {
    // The stored length is clamped to the field's max before zeroing. With max 10 and length 3,
    // the bytes from offset + 4 to offset + 10 become 0.
    uint8_t len = rec.bytes[f.offset] > f.max ? f.max : rec.bytes[f.offset];
    for (uint32_t i = len; i < f.max; ++i) rec.bytes[f.offset + 1 + i] = 0;
  }
  return rec;
}

bool WriteConfigFile(bool mustBeNew);

std::string DirectoryOf(const std::string& name) {
  auto sep = LastSeparator(name);
  // The directory keeps its separator, so names can be appended to it; a bare name gives an empty
  // directory, meaning the current one.
  return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

}  // namespace

Configuration& Config() { return g_config; }

// A view of the static list, valid for the whole run.
std::span<const TextField> ConfigTextFields() { return TextFields(); }

// The editor calls this before loading, so a missing file starts from these values. ConfigChanged
// also compares against a defaulted record when the file cannot be read.
void ConfigSetDefaults(ConfigRecord& r) {
  r.SetText(SystemPath, "");
  r.SetText(SysopName, "John Doe");
  r.SetWord(DupeChecks, 10000);
  r.SetByte(DupeChecking, 1);
  r.SetByte(MaxOpenHandles, 8);
  r.SetByte(CacheTdbFiles, 0);
  r.SetText(OversizedPath, "");
  r.SetText(LogFileName, "KORVANE.LOG");
  for (int i = 1; i <= kAkaCount; ++i) {
    for (uint32_t b = 0; b < kAddressSize; ++b) r.SetByte(FidoAka(i) + b, 0);
    r.SetWord(AkaPointNet(i), 0);
  }
  for (int i = 1; i <= 2; ++i) {
    r.SetByte(InboundSecurity(i), 1);
    r.SetText(InboundDir(i), "");
  }
  r.SetText(OutboundDir, "");
  const std::string blanks(79, ' ');
  for (int t = 0; t < kArchiverCount; ++t) {
    r.SetText(FidoPackCommand(t), kPackDefaults[t] ? kPackDefaults[t] : blanks);
    r.SetText(FidoUnpackCommand(t), kUnpackDefaults[t] ? kUnpackDefaults[t] : blanks);
  }
  r.SetLong(MaxMsgLength, 12000);
  r.SetLong(MaxArcLength, 0);
  r.SetLong(FidoDefaultGroups, 0);
  r.SetByte(FidoSystem, 0);
  r.SetByte(GatewayTo, 1);
  r.SetByte(NetmailType, 1);
  r.SetText(NetmailPath, "");
  for (auto [type, path] : {std::pair{BadmailType, BadmailPath}, {DupemailType, DupemailPath},
                            {AutoCreateType, AutoCreatePath}, {PrivateMailType, PrivateMailPath}}) {
    r.SetByte(type, 0);
    r.SetText(path, "");
  }
  r.SetByte(StripSeenBy, 0);
  r.SetByte(AutoLink, 0);
  r.SetByte(ReplaceTear, 1);
  r.SetWord(DefaultKeepNumber, 250);
  r.SetWord(DefaultKeepDays, 10);
  r.SetByte(ArcmailNames, 0);
  r.SetByte(GatewayAka, 1);
  r.SetByte(NameSeparator, '_');
  r.SetText(Origin(1), "");
  r.SetText(Origin(2), "");
  r.SetByte(WorldRegistered, 0);
  r.SetLong(UucpDefaultGroups, 0);
  r.SetText(UucpSpoolPath, "");
  r.SetLong(MaxDatLength, 200000);
  r.SetText(SmartHost, "");
  r.SetText(SystemUucpName, "");
  r.SetText(Backbone, "fidonet.org");
  r.SetText(Organization, "Another Korvane site !");
  for (int i = 1; i <= 6; ++i) r.SetText(SystemDomain(i), "");
  r.SetText(UucpPackCommand, "COMP430D -v");
  r.SetText(UucpUnpackCommand, "COMP430D -dv");
  r.SetText(GzipCommand, "GZIP -v");
  r.SetText(GunzipCommand, "GZIP -dv");
  for (int i = 1; i <= 10; ++i) {
    r.SetText(PrivateSearchText(i), "");
    r.SetByte(PrivateSearchField(i), 1);
  }
  for (int i = 1; i <= kAreafixForwardCount; ++i) {
    uint32_t b = AreafixForward(i);
    for (uint32_t k = 0; k < kAddressSize; ++k) r.SetByte(b + afw::Address + k, 0);
    r.SetByte(b + afw::Unconditional, 0);
    r.SetText({b + afw::AreaListPath.offset, afw::AreaListPath.max}, "");
    r.SetByte(b + afw::AreaListType, 1);
    r.SetText({b + afw::AreaManager.offset, afw::AreaManager.max}, "Areafix");
    r.SetText({b + afw::Password.offset, afw::Password.max}, "");
    r.SetByte(b + afw::Group, 0);
    r.SetByte(b + afw::AddPlus, 0);
  }
  for (int i = 1; i <= kNewsfixForwardCount; ++i) {
    uint32_t b = NewsfixForward(i);
    r.SetText({b + nfw::UplinkName.offset, nfw::UplinkName.max}, "");
    r.SetText({b + nfw::NewsgroupsListPath.offset, nfw::NewsgroupsListPath.max}, "");
    r.SetByte(b + nfw::Group, 0);
  }
  for (uint32_t i = 0; i < 128; ++i) r.SetByte(AsciiConversion + i, kAsciiConversionDefault[i]);
  r.SetLong(MaxSquishLength, 12000);
  r.SetLong(MaxJamLength, 12000);
  r.SetByte(DefaultArchiver, 0);
  r.SetByte(SmallAddresses, 1);
  r.SetText(MailerRescanFile, "FDRESCAN.NOW");
  r.SetText(DBridgeQueue, "");
  r.SetText(AreafixName, "Areafix");
  r.SetByte(KillGatedNetmail, 0);
  r.SetText(NewsfixName, "newsfix");
  r.SetByte(UseSwapFile, 1);
  r.SetText(SwapFilePath, "KORVANE.SWP");
  r.SetByte(SwapFileSize, 2);
  r.SetByte(Fsc35Kludges, 1);
  r.SetByte(FidoFromStyle, 1);
  r.SetByte(LogDebugAll, 0);
  for (int i = 1; i <= 16; ++i) r.SetByte(LogSwitch(i), 1);
  for (uint32_t i = 0; i < 5; ++i) r.SetByte(Reserved1 + i, 1);
  for (int i = 1; i <= kCopyHeaderCount; ++i) {
    // Copy headers 1 to 9 get the table's names and the rest get empty texts; only the first four
    // get target 1.
    r.SetText(CopyHeaderName(i), i <= 9 ? kCopyHeaderDefaults[i - 1] : "");
    r.SetByte(CopyHeaderTarget(i), i <= 4 ? 1 : 0);
  }
  r.SetText(GatewayUserName, "UUCP");
  r.SetByte(UndeliverableMail, 0);
  r.SetByte(BounceSmall, 1);
  r.SetByte(AdminAddressType, 0);
  r.SetText(AdminFidoName, "Korvane Administrator");
  for (uint32_t k = 0; k < kAddressSize; ++k) r.SetByte(AdminFidoAddress + k, 0);
  r.SetText(AdminEmail, "");
  r.SetByte(AdminSendLog, 1);
  for (uint32_t i = 0; i < 15; ++i) r.SetByte(Reserved2 + i, 1);
  r.SetText(TimeZone, "GMT");
  r.SetByte(AllowHeaders, 1);
  r.SetByte(MailGrade, 'A');
  r.SetByte(NewsGrade, 'Z');
  r.SetByte(TimeSlicing, 1);
  r.SetByte(NetmailDecodeFiles, 0);
  r.SetText(NetmailFilesPath, "");
  r.SetByte(PrivateDecodeFiles, 0);
  r.SetText(PrivateFilesPath, "");
  r.SetWord(Reserved3, 250);
  r.SetByte(MinDiskFreeMb, 5);
  r.SetText(DrivesToCheck, "");
  r.SetByte(LineWrap, 72);
  r.SetByte(Reserved4, 2);
  r.SetByte(MessageIdToMsgid, 0);
  r.SetByte(UucpFilenames, 1);
  r.SetText(EditorRescanFile, "FMRESCAN.NOW");
  r.SetByte(OrganizationToOrigin, 0);
}

bool ConfigLoad(ConfigUser user) {
  Configuration& c = g_config;
  // Only the editor starts from defaults; other users rely wholly on the file and fail when it is
  // missing.
  if (user == ConfigUser::Editor) ConfigSetDefaults(c.record);
  c.fileName = kConfigFile;
  int slot = 0;
  ReadOutcome found = OpenConfig(c.fileName, slot);
  if (found == ReadOutcome::Missing) {
    // Tried only after a Missing result, and only when KORVANE is set and not empty. Its value is
    // joined to kConfigFile through WithTrailingSeparator.
    const char* env = std::getenv("KORVANE");
    if (env && *env) {
      c.fileName = WithTrailingSeparator(env) + kConfigFile;
      found = OpenConfig(c.fileName, slot);
    }
  }
  if (found == ReadOutcome::Failed) {
    Print("\xFE Cannot open " + c.fileName + "\n");
    return false;
  }
  if (found == ReadOutcome::Missing) {
    // The editor creates a missing file from the defaults with mustBeNew, so a file that appeared
    // meanwhile is not overwritten and the load fails.
    if (user != ConfigUser::Editor || !WriteConfigFile(true)) return false;
  } else if (!ReadRecord(slot, c.fileName, c.record, false)) {
    return false;
  }
  // Runs after a create as well as after a read, so the derived paths are filled on every
  // successful load.
  Normalise(c);
  return true;
}

void ConfigIgnoreSystemDir() {
  g_config.record.SetText(SystemPath, "");
  g_config.systemPath.clear();
}

namespace {

// Writes header and record to a work file beside the target and renames it into place, so a
// failure at any moment leaves the old file whole. A new file never replaces one that appeared.
bool WriteConfigFile(bool mustBeNew) {
  Configuration& c = g_config;
  // The work file sits in the target's directory, so the rename never crosses directories.
  const std::string work = DirectoryOf(c.fileName) + "KRVCFG.$$$";
  RecSlotResult r = RecCreate(work, kConfigHeader, CreateMode::Replace);
  if (r.result != kRecOk) {
    g_lastDosError = r.result == kRecNoSlot ? 4 : RecLastDosError();
    return false;
  }
  RecSetSize(r.slot, kRecordSize);
  // Both the write and RecFlush must succeed before any rename is tried.
  bool ok = RecWrite(r.slot, 1, c.record.Span()) && RecFlush(r.slot);
  // errno is saved before RecClose, which may change it.
  int err = errno;
  RecClose(r.slot);
  if (ok) {
    // mustBeNew picks RenameNoReplace, used when creating, so an existing file is left alone; a
    // save replaces the old file.
    ok = mustBeNew ? RenameNoReplace(work, c.fileName) : RenameReplace(work, c.fileName);
    err = errno;
  }
  if (!ok) {
    // On any failure the work file is removed and the old configuration stays as it was.
    RemoveFile(work);
    g_lastDosError = DosErrorFromErrno(err, IoDirection::Write);
    return false;
  }
  g_lastDosError = 0;
  return true;
}

}  // namespace

bool ConfigSave() {
  // Trimming before writing keeps trailing blanks and "<NOT USED>" texts out of the file.
  ConfigTrim(g_config.record);
  return WriteConfigFile(false);
}

uint16_t ConfigLastDosError() { return g_lastDosError; }

bool ConfigChanged() {
  Configuration fresh;
  fresh.fileName = g_config.fileName;
  ConfigSetDefaults(fresh.record);
  int slot = 0;
  if (OpenConfig(fresh.fileName, slot) == ReadOutcome::Ok)
    ReadRecord(slot, fresh.fileName, fresh.record, true);
  // Normalise is applied to fresh just as ConfigLoad applied it to g_config, so derived fills do
  // not count as a change.
  Normalise(fresh);
  return Canonical(fresh.record).bytes != Canonical(g_config.record).bytes;
}

void ConfigTrim(ConfigRecord& rec) {
  for (TextField f : TextFields()) rec.SetText(f, TrimRight(rec.Text(f)));
  // A search text reading "<NOT USED>" in any letter case is cleared.
  for (int i = 1; i <= 10; ++i)
    if (UpperText(rec.Text(PrivateSearchText(i))) == "<NOT USED>") rec.SetText(PrivateSearchText(i), "");
}

// AKA numbers outside 1 to kAkaCount read as 1, so a stored 0 gives AKA 1.
int ClampAka(uint8_t stored) { return stored >= 1 && stored <= kAkaCount ? stored : 1; }
uint8_t ArchiverOf(uint8_t stored) { return stored < 8 ? stored : kArchiverPkt; }
// Line width is clamped to 50 to 99: 40 gives 50 and 120 gives 99.
int ClampLineWrap(uint8_t stored) { return stored < 50 ? 50 : stored > 99 ? 99 : stored; }

}  // namespace korv
