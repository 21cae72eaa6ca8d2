/*
 * Moves *.MSG netmails from the configured netmail directory into a Squish or JAM area.
 * ImportFidoMsgArea runs its checks in order (netmail base type, target area, target type, the
 * target's base against the configured mail bases, the optional address, the directory), and any
 * failure ends the run through Refuse. It then sets the message context, scans the directory and
 * hands each file to ImportOne. ImportOne reads the file into the shared current message, fills in
 * missing zones, filters by address and recipient, and has Store save and flush the base before
 * the source file may go. The bases are closed and the context is cleared at the end.
 */
#include "util/import.h"

#include <unistd.h>

#include <cerrno>

#include "msgbase/jam_layout.h"
#include "msgbase/base_identity.h"
#include "msgbase/jam_area.h"
#include "msgbase/jam_write.h"
#include "msgbase/msgheader.h"
#include "msgbase/msgread.h"
#include "msgbase/msgscan.h"
#include "msgbase/squish_area.h"
#include "msgbase/squish_write.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "platform/interrupt.h"
#include "core/failure.h"
#include "runtime/fbuffer.h"
#include "tdb/ftnaka.h"
#include "core/log.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"
#include "tdb/basetype.h"
#include "tdb/listindex.h"
#include "core/filenames.h"
#include "ui/screen.h"
#include "core/text.h"

namespace korv::util {

namespace {

// A failed check: its text, then the old beep (a terminal only; batch runs go on at once).
void Refuse(const std::string& text) {
  LogIndented(text);
  if (ScreenHeadless()) return;
  ScreenBell();
  sleep(2);
}

// The configuration byte is read again on each call, so every debug line follows the current
// LogDebugAll setting.
bool Debug() { return Config().record.Byte(cfg::LogDebugAll) != 0; }

// Mail for the gateway itself stays for the gateway.
bool ForTheGateway(const std::string& toName) {
  const ConfigRecord& cfg = Config().record;
  const std::string to = UpperText(toName);
  std::string listName = toName;
  FoundList list;
  // Names are compared upper-cased, but the list lookup gets its own copy of the name as given.
  // With GatewayTo set, any name holding '@' or '!' (e.g. "user@host") counts as gateway mail.
  return to == UpperText(TrimRight(cfg.Text(cfg::GatewayUserName))) || ListFindByName(listName, list) ||
         to == "LISTSERV" || to == "LISTSERVER" || to == UpperText(TrimRight(cfg.Text(cfg::AreafixName))) ||
         (cfg.Byte(cfg::GatewayTo) && to.find_first_of("@!") != std::string::npos);
}

bool AddressedToUs(const FtnAddress& filter, const FtnAddress& to) {
  // An empty filter accepts any of our AKAs; a given filter accepts only that exact address.
  return filter.IsEmpty() ? FtnIsOurAka(to) : FtnAddrEqual(to, filter);
}

// A file of the base on disk; a failure keeps the source (a copy twice beats a netmail lost).
bool Flushed(const std::string& file) {
  // The false result reaches ImportOne through Store, so the .MSG file is not deleted.
  if (FlushFile(file)) return true;
  ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[ImportFidoMsgArea] Unable to flush " + file);
  return false;
}

// The message stored and its files on disk, so that the source may go.
bool Store(const AreaRecord& area) {
  // For JAM, the base is closed before its header, text and index files are flushed. The && chain
  // stops at the first flush that fails; Squish flushes its data and index files the same way.
  if (BaseTypeOf(area.Byte(area::FidoBaseType)) == BaseType::Jam) {
    if (!JamSaveMessage(area)) return false;
    JamCurrent().Close();
    const std::string base = TrimRight(area.Text(area::FidoPath));
    return Flushed(JamFile(base, jamext::kHeaders)) && Flushed(JamFile(base, jamext::kTexts)) && Flushed(JamFile(base, jamext::kIndex));
  }
  if (!SquishSaveMessage(area)) return false;
  SquishCurrent().Close();
  const std::string base = SquishBasePath(area);
  return Flushed(SquishDataFile(base)) && Flushed(SquishIndexFile(base));
}

// Reads one netmail and moves it when it is ours; true when it was stored.
bool ImportOne(const std::string& dir, const MsgFile& f, const AreaRecord& area, const FtnAddress& filter, bool noKill) {
  FileBuffer fb;
  MsgHeader header;
  // Read goes on; Unreadable is logged; any other status skips the file without a log line, and
  // the file stays.
  MsgReadStatus status = MsgReadMessage(fb, dir + f.name, header);
  if (status != MsgReadStatus::Read) {
    // A file without its end may still be being written: it stays.
    if (status == MsgReadStatus::Unreadable) LogTimed("Unable to read from " + f.name);
    return false;
  }
  // MsgReadMessage fills the shared current message: the checks below read and change it, and
  // Store saves that same message.
  CurrentMessage& m = Msg();
  if (Debug())
    LogTimed("Import: From=" + std::to_string(header.Word(msghdr::OrigNet)) + "/" +
             std::to_string(header.Word(msghdr::OrigNode)) + ", To=" + std::to_string(header.Word(msghdr::DestNet)) +
             "/" + std::to_string(header.Word(msghdr::DestNode)));
  // A zero From zone is completed from the first configured AKA, so that the To zone below has
  // something to copy.
  if (m.fromAddress.zone == 0) {
    FtnFillAddress(ConfigAka(1), m.fromAddress);
    if (Debug()) LogIndented("Merged From with 1st system AKA -> " + FtnAddrToStr(m.fromAddress));
  }
  // Only the zone is copied: From 2:250/10 with To 0:250/20 gives To 2:250/20. With both zones
  // zero, To stays zero.
  if (m.toAddress.zone == 0 && m.fromAddress.zone != 0) {
    m.toAddress.zone = m.fromAddress.zone;
    if (Debug()) LogIndented("Merged To Zone with From Zone (" + std::to_string(m.toAddress.zone) + ")");
  }
  // A skipped message returns false before Store, so its file is kept whatever noKill says.
  if (!AddressedToUs(filter, m.toAddress) || ForTheGateway(std::string(m.toName))) {
    if (Debug()) LogIndented("Skipping");
    return false;
  }
  if (Debug()) LogIndented("Final From=" + FtnAddrToStr(m.fromAddress) + ", To=" + FtnAddrToStr(m.toAddress));
  bool stored = Store(area);
  FBufferClose(fb);
  // The file is deleted only after a successful Store. A failed delete is reported but the message
  // still counts as imported.
  if (stored && !noKill && !RemoveFile(dir + f.name))
    ReportDosError(DosErrorFromErrno(errno, IoDirection::Write), "[ImportFidoMsgArea] Unable to delete " + f.name);
  return stored;
}

bool FindArea(const std::string& name, AreaRecord& area) {
  // The Fido name is tried first; 0 or kNilRecord means not found, and then the Usenet name is
  // tried. The record must also read.
  uint16_t nr = AreaByFidoName(name);
  if (nr == 0 || nr == kNilRecord) nr = AreaByUsenetName(name);
  return nr != 0 && nr != kNilRecord && AreaRead(nr, area);
}

bool DirectoryExists(const std::string& path) {
  std::string dir = path;
  // One trailing separator is dropped so that FileExists is asked about the directory itself
  // ("NETMAIL/" becomes "NETMAIL"). A path that is only a separator becomes empty and fails.
  if (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
  return !dir.empty() && FileExists(dir);
}

}  // namespace

void ImportFidoMsgArea(const std::string& areaName, const std::string& addressText, bool noKill) {
  LogTimed("Importing netmail messages from Fido *.MSG base");
  const ConfigRecord& cfg = Config().record;
  const std::string name = UpperText(TrimRight(areaName));
  AreaRecord area;
  FtnAddress filter;
  // The source files are read as *.MSG messages, so any other netmail base type stops the run.
  if (BaseTypeOf(cfg.Byte(cfg::NetmailType)) != BaseType::Msg)
    return Refuse("The default netmail area must be of *.MSG type to use this option!");
  if (!FindArea(name, area)) return Refuse("Unknown or missing area name! " + name);
  const BaseType type = BaseTypeOf(area.Byte(area::FidoBaseType));
  // Store can only write Squish and JAM, so these two types are the only ones allowed.
  if (type != BaseType::Squish && type != BaseType::Jam) return Refuse("Unsupported target base type!");
  const BaseOwners bases(cfg, CurrentDirectory());
  // A netmail area (AreaType 1) is described as such to Refusal. A non-empty reason means the
  // target's base is refused.
  if (const std::string why = bases.Refusal(bases.Describe(area), area.Byte(area::AreaType) == 1); !why.empty())
    return Refuse("Area " + name + " refused: " + why);
  // With no address given, the filter stays empty and AddressedToUs accepts any of our AKAs.
  if (!TrimRight(addressText).empty()) {
    filter = FtnStrToAddr(UpperText(TrimRight(addressText)));
    if (!FtnIsOurAka(filter)) return Refuse("This address is not defined as one of our system AKAs!");
  }
  const std::string netmail = cfg.Text(cfg::NetmailPath);
  if (!DirectoryExists(netmail)) return Refuse("Directory " + netmail + " does not exist!");
  // MsgsSetArea here is paired with MsgsClear at the end of the run.
  MsgsSetArea(area);
  const std::string dir = MsgDirectory(netmail);
  std::vector<MsgFile> files;
  uint32_t imported = 0;
  // If the scan fails, no file is handled, but the bases are still closed and "Imported 0
  // messages." is still logged.
  if (MsgScan(dir, files))
    for (const MsgFile& f : files) {
      if (InterruptRequested()) break;  // Ctrl+C: the netmails not yet moved stay where they are
      // Each stored message adds 1 through the bool.
      imported += ImportOne(dir, f, area, filter, noKill);
    }
  // Both bases are closed whatever the area type is. This also covers a save that failed before
  // Store's own Close.
  SquishCurrent().Close();
  JamCurrent().Close();
  LogIndented("Imported " + std::to_string(imported) + " messages.");
  MsgsClear();
}

}  // namespace korv::util
