#include "routing/routefile.h"

#include <cerrno>
#include <string>

#include "core/failure.h"
#include "core/filenames.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "platform/textfile.h"
#include "routing/email_index.h"
#include "routing/ftnroute.h"
#include "routing/routefile_statements.h"
#include "routing/routeclock.h"
#include "routing/routefile_words.h"
#include "routing/routetables.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"

namespace korv {

namespace {

// The user base gives the domains of its UUCP and SMTP users and the own address of every
// Fido user; BAG suppliers route nothing.
void AddUsers(UucpUserMap& uucpUsers) {
  UserRecord rec;
  const uint32_t count = UserCount();
  for (uint32_t nr = 1; nr <= count; ++nr) {
    if (!UserRead(nr, rec) || rec.Byte(user::Deleted)) continue;
    const uint8_t type = rec.Byte(user::Type);
    if (type == kBagSupplier) continue;
    const std::string uucpName = TrimRight(rec.Text(user::UucpName));
    if (!uucpName.empty()) DomainRouteAdd(uucpName, uint16_t(nr));
    const bool subDomains = rec.Byte(user::AllowSubDomains) != 0;
    for (int d = 1; d <= user::kDomainAddresses; ++d) {
      const std::string domain = TrimRight(rec.Text(user::DomainAddress(d)));
      if (domain.empty()) continue;
      DomainRouteAdd(subDomains && domain[0] != '.' ? "." + domain : domain, uint16_t(nr));
    }
    if (type == kFidoUser) {
      FtnAddress a = GetAddress(rec.Span(), user::fido::Address);
      a.domain.clear();
      FidoRouteAdd({kRouteExact, a, a});
      const std::string sysop = UpperText(TrimRight(rec.Text(user::fido::SysopName)));
      if (rec.Byte(user::Passive) == 0 && !sysop.empty() && IsOwnNodeOrPoint(a))
        RouteTables().pointUsersByName.emplace(sysop, a);
    }
    if (type == kUucpUser || type == kSmtpInterface) uucpUsers.emplace(UpperText(uucpName), uint16_t(nr));
  }
}

std::string UpperFirstWord(const std::string& text) {
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return UpperText(text);
  return UpperText(std::string_view(text).substr(0, blank)) + text.substr(blank);
}

std::string TabFree(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

// Statements that must open the line, then those found anywhere in it (first in this order).
void Dispatch(const RouteFileLine& line, const UucpUserMap& uucpUsers) {
  const std::string& s = line.statement;
  if (s.starts_with("SIGNATURE ")) return ReadSignature(line);
  if (s.starts_with("NEWSFILTER ")) return ReadNewsFilter(line);
  if (s.starts_with("MAP-UUCP ")) return ReadMapUucp(line);
  if (s.starts_with("MAP-FIDO ")) return ReadMapFido(line);
  if (s.starts_with("MAP-AREA ")) return ReadMapArea(line);
  if (s.starts_with("ALLOW-FIDO ")) return ReadGateFilter(line, false);
  if (s.starts_with("FORBID-FIDO ")) return ReadGateFilter(line, true);
  if (s.starts_with("ROUTE-UUCP ")) return ReadRouteUucp(line, uucpUsers);
  if (s.starts_with("ROUTE-FIDO ")) return ReadRouteFido(line);
  auto has = [&](std::string_view keyword) { return s.find(keyword) != std::string::npos; };
  if (has("SAVE ")) return ReadSave(line, false);
  if (has("SAVEFROM ")) return ReadSave(line, true);
  if (has("SENDFILE ")) return ReadSendFile(line);
  if (has("BOUNCE ")) return ReadBounce(line, false);
  if (has("BOUNCEFROM ")) return ReadBounce(line, true);
  if (has("GZIPBATCH")) return ReadGzipBatch(line);
  if (has("FORCENOBITMASK")) {
    LogTimed("FORCENOBITMASK is now an option in KrvConf,System Configuration,UUCP Settings");
    return;
  }
  if (has("NOTESTORIGADDR") || has("NOLOCALFLAG")) return;
  if (has("TUNNEL-TO ")) return ReadTunnel(line, true);
  if (has("TUNNEL-FROM ")) return ReadTunnel(line, false);
  if (has("FORCEPACK ")) return ReadForcePack(line);
  LogTimed("ROUTE.TDB: Don't know how to handle \"" + line.tabFree + "\"");
}

void ReadRouteFile(const LocalTime& now, const UucpUserMap& uucpUsers) {
  const std::string name = RouteFileName();
  if (!FileExists(name)) {
    LogTimed("Unable to locate ROUTE.TDB");
    return;
  }
  TextFileReader in;
  if (!in.Open(name)) {
    ReportDosError(DosErrorFromErrno(errno), "Error opening ROUTE.TDB");
    return;
  }
  bool active = true;
  std::string raw;
  for (uint32_t number = 1; in.ReadLine(raw); ++number) {
    if (in.LastLineCut())
      LogTimed("ROUTE.TDB line " + std::to_string(number) + " is longer than 255 characters; the rest is ignored");
    const std::string text = TrimRight(raw);
    if (text.empty() || text[0] == ';') continue;
    RouteFileLine line{UpperFirstWord(text), TabFree(text), number};
    if (line.statement.starts_with("SCHEDULE")) {
      bool badTime = false;
      active = ScheduleIsActive(std::string_view(line.statement).substr(8), now, badTime);
      if (badTime)
        LogTimed("ROUTE.TDB line " + std::to_string(number) + ": a SCHEDULE time is not written as HH:MM");
      continue;
    }
    if (active) Dispatch(line, uucpUsers);
  }
  if (in.Failed()) ReportDosError(DosErrorFromErrno(errno), "Error reading ROUTE.TDB");
}

}  // namespace

std::string RouteFileName() { return WithTrailingSeparator(Config().systemPath) + "ROUTE.TDB"; }

void InitRoutingTableAt(const LocalTime& now) {
  ResetRoutingTables();
  if (!UserIndexLoaded()) ReadUserBaseIndexTable();
  UucpUserMap uucpUsers;
  AddUsers(uucpUsers);
  ReadRouteFile(now, uucpUsers);
  FinishDomainRoutes();
  BuildMailIndexes();
  RoutingTables& t = RouteTables();
  t.mapFidoKeys.clear();
  t.mapUucpKeys.clear();
  if (t.newsFilters.empty()) t.newsFilters.push_back({"", true, kFilterSubtree, 0, ""});
}

void InitRoutingTable() { InitRoutingTableAt(RoutingNow()); }

}  // namespace korv
