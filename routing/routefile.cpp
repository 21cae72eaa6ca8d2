/*
 * Builds the routing tables in two passes. AddUsers walks every user record, adding domain routes,
 * exact Fido routes and point users by sysop name, and collects UUCP and SMTP users by upper-cased
 * name. ReadRouteFile then reads ROUTE.TDB line by line and hands each statement to the first
 * matching reader in kStatements, while SCHEDULE lines switch the statements after them on or off.
 * The user pass must come first because ROUTE-UUCP looks systems up in the collected users. Domain
 * routes are finished and mail indexes built only after both passes.
 */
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
  // Record numbers run from 1 to UserCount; unreadable and deleted records are skipped.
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
      // With sub-domains allowed, a leading dot is added, so "example.org" is filed as
      // ".example.org"; a domain that already starts with a dot stays as it is.
      DomainRouteAdd(subDomains && domain[0] != '.' ? "." + domain : domain, uint16_t(nr));
    }
    if (type == kFidoUser) {
      FtnAddress a = GetAddress(rec.Span(), user::fido::Address);
      // The domain is cleared, and the address routes to itself as an exact route.
      a.domain.clear();
      FidoRouteAdd({kRouteExact, a, a});
      const std::string sysop = UpperText(TrimRight(rec.Text(user::fido::SysopName)));
      // Only active users that have a sysop name and sit at our own node or one of its points can
      // be found by name.
      if (rec.Byte(user::Passive) == 0 && !sysop.empty() && IsOwnNodeOrPoint(a))
        RouteTables().pointUsersByName.emplace(sysop, a);
    }
    // emplace keeps the first user when two users share a UUCP name.
    if (type == kUucpUser || type == kSmtpInterface) uucpUsers.emplace(UpperText(uucpName), uint16_t(nr));
  }
}

// Upper-cases only the keyword, so "route-fido a b" gives "ROUTE-FIDO a b" and file names and
// texts keep their case.
std::string UpperFirstWord(const std::string& text) {
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return UpperText(text);
  return UpperText(std::string_view(text).substr(0, blank)) + text.substr(blank);
}

// Each tab becomes one blank; the MAP readers and the log messages use this form.
std::string TabFree(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

// The statements by keyword, in the order they are tried: the first group must open the
// line, the second is found anywhere in it.
enum class Match { AtStart, Anywhere };
using StatementReader = void (*)(const RouteFileLine& line, const UucpUserMap& uucpUsers);
struct Statement {
  std::string_view keyword;
  Match match;
  StatementReader read;
};
using L = const RouteFileLine&;
using U = const UucpUserMap&;
// The first matching entry wins, and each Anywhere keyword is searched for in the whole statement,
// whose later words keep their case. NOTESTORIGADDR and NOLOCALFLAG are accepted and do nothing,
// so they are not logged as unknown.
constexpr Statement kStatements[] = {
    {"SIGNATURE ", Match::AtStart, [](L l, U) { ReadSignature(l); }},
    {"NEWSFILTER ", Match::AtStart, [](L l, U) { ReadNewsFilter(l); }},
    {"MAP-UUCP ", Match::AtStart, [](L l, U) { ReadMapUucp(l); }},
    {"MAP-FIDO ", Match::AtStart, [](L l, U) { ReadMapFido(l); }},
    {"MAP-AREA ", Match::AtStart, [](L l, U) { ReadMapArea(l); }},
    {"ALLOW-FIDO ", Match::AtStart, [](L l, U) { ReadGateFilter(l, false); }},
    {"FORBID-FIDO ", Match::AtStart, [](L l, U) { ReadGateFilter(l, true); }},
    {"ROUTE-UUCP ", Match::AtStart, [](L l, U users) { ReadRouteUucp(l, users); }},
    {"ROUTE-FIDO ", Match::AtStart, [](L l, U) { ReadRouteFido(l); }},
    {"SAVE ", Match::Anywhere, [](L l, U) { ReadSave(l, false); }},
    {"SAVEFROM ", Match::Anywhere, [](L l, U) { ReadSave(l, true); }},
    {"SENDFILE ", Match::Anywhere, [](L l, U) { ReadSendFile(l); }},
    {"BOUNCE ", Match::Anywhere, [](L l, U) { ReadBounce(l, false); }},
    {"BOUNCEFROM ", Match::Anywhere, [](L l, U) { ReadBounce(l, true); }},
    {"GZIPBATCH", Match::Anywhere, [](L l, U) { ReadGzipBatch(l); }},
    {"FORCENOBITMASK", Match::Anywhere,
     [](L, U) { LogTimed("FORCENOBITMASK is now an option in KrvConf,System Configuration,UUCP Settings"); }},
    {"NOTESTORIGADDR", Match::Anywhere, [](L, U) {}},
    {"NOLOCALFLAG", Match::Anywhere, [](L, U) {}},
    {"TUNNEL-TO ", Match::Anywhere, [](L l, U) { ReadTunnel(l, true); }},
    {"TUNNEL-FROM ", Match::Anywhere, [](L l, U) { ReadTunnel(l, false); }},
    {"FORCEPACK ", Match::Anywhere, [](L l, U) { ReadForcePack(l); }},
};

void Dispatch(const RouteFileLine& line, const UucpUserMap& uucpUsers) {
  const std::string& s = line.statement;
  for (const Statement& st : kStatements) {
    const bool found = st.match == Match::AtStart ? s.starts_with(st.keyword) : s.find(st.keyword) != std::string::npos;
    if (found) return st.read(line, uucpUsers);
  }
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
  // Every line is counted, blank and comment lines too, so logged numbers match the file.
  for (uint32_t number = 1; in.ReadLine(raw); ++number) {
    if (in.LastLineCut())
      LogTimed("ROUTE.TDB line " + std::to_string(number) + " is longer than 255 characters; the rest is ignored");
    const std::string text = TrimRight(raw);
    // Lines that start with ";" are comments.
    if (text.empty() || text[0] == ';') continue;
    RouteFileLine line{UpperFirstWord(text), TabFree(text), number};
    if (line.statement.starts_with("SCHEDULE")) {
      bool badTime = false;
      // The text after "SCHEDULE" decides whether the statements up to the next SCHEDULE line are
      // read; lines before any SCHEDULE are always read. The SCHEDULE line itself is never
      // dispatched.
      active = ScheduleIsActive(std::string_view(line.statement).substr(8), now, badTime);
      if (badTime)
        LogTimed("ROUTE.TDB line " + std::to_string(number) + ": a SCHEDULE time is not written as HH:MM");
      continue;
    }
    if (active) Dispatch(line, uucpUsers);
  }
  // A read error is reported after the loop; statements read before it stay in the tables.
  if (in.Failed()) ReportDosError(DosErrorFromErrno(errno), "Error reading ROUTE.TDB");
}

}  // namespace

std::string RouteFileName() { return WithTrailingSeparator(Config().systemPath) + "ROUTE.TDB"; }

void InitRoutingTableAt(const LocalTime& now) {
  ResetRoutingTables();
  // The address index is read only when it is not loaded yet.
  if (!UserIndexLoaded()) ReadUserBaseIndexTable();
  UucpUserMap uucpUsers;
  AddUsers(uucpUsers);
  ReadRouteFile(now, uucpUsers);
  FinishDomainRoutes();
  BuildMailIndexes();
  RoutingTables& t = RouteTables();
  // The duplicate-check keys are needed only while MAP lines are being read.
  t.mapFidoKeys.clear();
  t.mapUucpKeys.clear();
  // When the list is still empty at this point, one default entry is put in.
  if (t.newsFilters.empty()) t.newsFilters.push_back({"", true, kFilterSubtree, 0, ""});
}

// Uses RoutingNow, so a fixed test time also decides which SCHEDULE sections apply.
void InitRoutingTable() { InitRoutingTableAt(RoutingNow()); }

}  // namespace korv
