// A small gateway system for the routing tests: configuration with two AKAs, a user base of
// every kind, one mailing list, ROUTE.TDB as the test writes it, and the log read back as lines
// ("| " in front of continuation lines, the time taken off the others).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routing/mailgate.h"
#include "routing/routeclock.h"
#include "routing/routefile.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/index.h"
#include "tdb/listindex.h"
#include "tests/support/aka.h"
#include "tests/tdb/database_fixture.h"

namespace korv::test {

// Sunday 13 Dec 2026, 10:30:15.
inline LocalTime FixedNow() {
  // Weekday 0 is the Sunday this date falls on. SetUp pins the routing clock to this moment, so
  // the times in headers, dates and the log are the same on every run.
  LocalTime t;
  t.year = 2026, t.month = 12, t.day = 13, t.hour = 10, t.minute = 30, t.second = 15, t.weekday = 0;
  return t;
}

// The log's lines: timed lines without their time, continuation lines as "| " + text.
inline std::vector<std::string> LogLines(const std::string& log) {
  // The log is split at each CR LF. A last piece with no CR LF after it is still taken as a line,
  // so the log's final line is never dropped.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // Skipping the two bytes of CR LF can move start past the end when no CR LF was found, and
    // that ends the loop. For example, "10:30:15 Hi\r\n         more" gives "Hi" and "| more".
    start = end + 2;
    // Nine blanks mark a continuation line. A timed line has the form "hh:mm:ss " with colons at 2
    // and 5 and a blank at 8. Any other line is kept whole.
    if (line.starts_with("         ")) lines.push_back("| " + line.substr(9));
    else if (line.size() >= 9 && line[2] == ':' && line[5] == ':' && line[8] == ' ') lines.push_back(line.substr(9));
    else lines.push_back(line);
  }
  return lines;
}

// Tests derived from this fixture add users, lists and ROUTE.TDB text first, then call Build, then
// read the tables or the log. SetUp and TearDown pair up so that no clock, hooks, tables or index
// outlive a test.
class RoutingTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // If opening the system failed, SetUp stops here, so the configuration writes below never run
    // against a system that is not there.
    ASSERT_NO_FATAL_FAILURE(OpenDefaultSystem());
    Config().systemPath = sys.path();
    SetAka(1, "2:280/1", 30001);
    SetAka(2, "1:234/5");
    Config().record.SetText(cfg::SysopName, "Joe Sysop");
    RoutingSetNow(FixedNow());
    // The first hook logs the first body line of the current message and reports success. The
    // second only logs a line. Tests see both through Lines().
    MailGateInstall({[](std::string_view) {
                       LogTimed("(e-mail side) translating for " + FirstBodyLine());
                       return true;
                     },
                     [] { LogTimed("(e-mail side) routing the e-mail"); }});
  }
  void TearDown() override {
    // Hooks, clock, tables and index are undone before the base TearDown, in the reverse order of
    // SetUp.
    MailGateInstall({});
    RoutingSetNow(std::nullopt);
    ResetRoutingTables();
    FreeUserIndex();
    DatabaseTest::TearDown();
  }

  // An empty body gives "(no body)". Only one trailing carriage return is taken off.
  static std::string FirstBodyLine() {
    const LineList& body = Msg().body;
    if (body.Empty()) return "(no body)";
    std::string line = body[0];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  // The number returned by UserAppend is what the user comments in StandardSystem count: the order
  // of appending gives 1 to 6.
  uint16_t AddFido(const std::string& address) {
    UserRecord u = NewUserRecord(kFidoUser, Config().record);
    PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(address));
    return UserAppend(u);
  }
  // The same builder makes the SMTP interface and the bag supplier by passing a different type.
  uint16_t AddUucp(const std::string& name, std::vector<std::string> domains = {}, bool subDomains = false,
                   UserType type = kUucpUser) {
    UserRecord u = NewUserRecord(type, Config().record);
    u.SetText(user::UucpName, name);
    u.SetByte(user::AllowSubDomains, subDomains ? 1 : 0);
    // Domain slots count from 1, so the first domain in the list goes into slot 1.
    for (size_t i = 0; i < domains.size(); ++i) u.SetText(user::DomainAddress(int(i) + 1), domains[i]);
    return UserAppend(u);
  }
  void AddList(const std::string& name) {
    ListRecord l = NewListHeader();
    l.SetText(list::ListName, name);
    ListAppend(l);
  }

  // The system every golden case starts from.
  void StandardSystem() {
    AddFido("2:280/2");                                      // 1: a downlink
    AddFido("2:280/1.7");                                    // 2: a point of ours
    AddUucp("uunet", {"example.org"}, true);                 // 3
    AddUucp("smtp1", {"mail.example.com"}, false, kSmtpInterface);  // 4
    AddUucp("bagger", {"bag.example"}, false, kBagSupplier);        // 5: routes nothing
    AddFido("2:281/100");                                    // 6: a hub
    AddList("Friends");
    // An empty ROUTE.TDB leaves only the entries that come from the user base itself.
    WriteRoute("");
  }

  // "$SYS/" in a text stands for the system directory, "$SYS" for it without the last "/".
  std::string Sys(std::string s) const {
    // "$SYS/" is handled before "$SYS". For a path of "/t/s/", "$SYS/A.SIG" becomes "/t/s/A.SIG"
    // and "$SYS" becomes "/t/s".
    for (size_t at; (at = s.find("$SYS/")) != std::string::npos;) s.replace(at, 5, sys.path());
    // The last character of the path is dropped, on the assumption that it is the closing slash.
    const std::string bare = sys.path().substr(0, sys.path().size() - 1);
    for (size_t at; (at = s.find("$SYS")) != std::string::npos;) s.replace(at, 4, bare);
    return s;
  }
  void WriteRoute(const std::string& text) { sys.Write("ROUTE.TDB", Sys(text)); }

  // The user index is freed and read again so it picks up users added since the last build.
  // InitRoutingTable runs last because the tables it makes include entries taken from the user
  // base.
  void Build() {
    FreeUserIndex();
    ReadUserBaseIndexTable();
    ListIndexBuild();
    InitRoutingTable();
  }

  std::vector<std::string> Lines() { return LogLines(LogText()); }
};

// The wildcard value is shown as "*". Every other part is shown as its number.
inline std::string PartText(int32_t v) { return v == kAnyPart ? "*" : std::to_string(v); }

// Every entry the ROUTE.TDB statements made, one line each, in list order. The user base's own
// entries (domains, Fido users) are left out unless withUsers is set.
inline std::vector<std::string> TableLines(bool withUsers = false) {
  const RoutingTables& t = RouteTables();
  std::vector<std::string> out;
  for (const DomainRouteEntry& e : t.domainRoutes) out.push_back("domain " + e.pattern + " " + std::to_string(e.user));
  // A Fido entry that is exact and routes an address to itself is treated as the user base's own
  // entry. It is listed only when withUsers is set.
  for (const FidoRouteEntry& e : t.fidoRoutes)
    if (withUsers || !FtnAddrEqual(e.pattern, e.target) || e.kind != kRouteExact)
      out.push_back("fido " + std::to_string(e.kind) + " " + FtnAddrToStr(e.pattern) + " via " + FtnAddrToStr(e.target));
  // Each map entry prints as: direction, then fromKind[name|address], then toKind[name|address].
  auto map = [&](const char* what, const MapEntry& e) {
    out.push_back(std::string(what) + " " + std::to_string(e.direction) + " " + std::to_string(e.fromKind) + "[" +
                  e.fromName + "|" + FtnAddrToStr(e.fromAddress) + "] " + std::to_string(e.toKind) + "[" + e.toName +
                  "|" + FtnAddrToStr(e.toAddress) + "]");
  };
  for (const MapEntry& e : t.mapFido) map("mapfido", e);
  for (const MapEntry& e : t.mapUucp) map("mapuucp", e);
  for (const MapAreaEntry& e : t.mapAreas) out.push_back("maparea " + e.address + " " + std::to_string(e.areaKey) + " [" + e.extra + "]");
  auto gate = [&](const char* what, const GateFilterEntry& e) {
    out.push_back(std::string(what) + " " + PartText(e.zone) + ":" + PartText(e.net) + "/" + PartText(e.node) + "." +
                  PartText(e.point) + " [" + e.name + "]");
  };
  for (const GateFilterEntry& e : t.allowFido) gate("allow", e);
  for (const GateFilterEntry& e : t.forbidFido) gate("forbid", e);
  for (const SignatureEntry& e : t.signatures)
    out.push_back("signature " + FtnAddrToStr(e.address) + " [" + e.userName + "] " + e.fileName);
  for (const SaveEntry& e : t.saves) out.push_back(std::string(e.from ? "savefrom " : "save ") + e.pattern + " " + e.directory);
  for (const BounceEntry& e : t.bounces)
    out.push_back(std::string(e.from ? "bouncefrom " : "bounce ") + e.pattern + " [" + e.reason + "]");
  for (const SendFileEntry& e : t.sendFiles) out.push_back("sendfile " + e.name + " " + e.fileName);
  for (const TunnelEntry& e : t.tunnels)
    out.push_back(std::string(e.to ? "tunnel-to " : "tunnel-from ") + e.email + " " + FtnAddrToStr(e.address) + " [" +
                  e.word + "] [" + e.directory + "]");
  for (const FtnAddress& a : t.forcePack) out.push_back("forcepack " + FtnAddrToStr(a));
  // The gzip letter is listed only when it differs from 'g', so a table in its default state adds
  // no line here.
  if (t.gzipBatchLetter != 'g') out.push_back(std::string("gzip ") + t.gzipBatchLetter);
  return out;
}

}  // namespace korv::test
