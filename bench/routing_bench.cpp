// The routing engine on a generated system: 60,000 users (Fido, UUCP, SMTP, BAG) and a
// ROUTE.TDB of 20,000 statements. Building the tables (with and without reading the user
// index first), 100,000 generated netmails through RouteNetmail and 100,000 generated e-mails
// through UsenetRouteMail with the log in a file, and decoding 50 MB attachments (base64 and
// uuencoded) beside one read of the encoded file.
#include <algorithm>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_system.h"
#include "core/ftnaddress.h"
#include "core/log.h"
#include "routing/decode.h"
#include "routing/email.h"
#include "routing/ftnroute.h"
#include "routing/mailgate.h"
#include "routing/netmail.h"
#include "routing/routeclock.h"
#include "routing/routefile.h"
#include "routing/routetables.h"
#include "runtime/msgtext.h"
#include "tdb/config.h"
#include "tdb/database.h"
#include "tdb/index.h"
#include "tdb/listindex.h"

namespace {

using namespace korv;

// 60,000 users, 20,000 route statements, and 100,000 netmails and as many e-mails per iteration.
constexpr uint32_t kUsers = 60000;
constexpr int kStatements = 20000;
constexpr int kNetmails = 100000;

// Fido users sit at 2:<100 + i / 200>/<i % 200 + 1>; every fourth one is a point.
std::string FidoAddress(uint32_t i) {
  // For example, i = 450 gives 2:102/51, and i = 451 (451 % 4 == 3) gives the point 2:102/52.1.
  std::string s = "2:" + std::to_string(100 + i / 200) + "/" + std::to_string(i % 200 + 1);
  return i % 4 == 3 ? s + ".1" : s;
}
std::string SystemName(uint32_t i) { return "sys" + std::to_string(i); }

// Filled by WriteUsers and read by WriteRouteFile, Netmails and Emails, so System() must run
// before any of them. g_uucp holds UUCP and SMTP users but no BAG suppliers.
std::vector<uint32_t> g_fido, g_uucp;  // user numbers i of each kind

void WriteUsers() {
  for (uint32_t i = 0; i < kUsers; ++i) {
    // Kinds 0–3 are Fido, 4–6 UUCP, 7–8 SMTP and 9 BAG. That gives 24,000, 18,000, 12,000 and
    // 6,000 users, so g_uucp holds 30,000 numbers.
    const uint32_t kind = i % 10;
    const UserType type = kind < 4 ? kFidoUser : kind < 7 ? kUucpUser : kind < 9 ? kSmtpInterface : kBagSupplier;
    UserRecord u = NewUserRecord(type, Config().record);
    if (type == kFidoUser) {
      PutAddress(u.Span(), user::fido::Address, FtnStrToAddr(FidoAddress(i)));
      g_fido.push_back(i);
    } else {
      u.SetText(user::UucpName, SystemName(i));
      u.SetText(user::DomainAddress(1), "host" + std::to_string(i) + ".example.org");
      // Every third non-Fido user gets a second domain, and AllowSubDomains alternates between 0
      // and 1.
      if (i % 3 == 0) u.SetText(user::DomainAddress(2), "alt" + std::to_string(i) + ".example.net");
      u.SetByte(user::AllowSubDomains, i % 2);
      if (type != kBagSupplier) g_uucp.push_back(i);
    }
    UserAppend(u);
  }
}

std::string Pattern(std::mt19937& rng) {
  const int zone = 1 + int(rng() % 4), net = 100 + int(rng() % 400), node = 1 + int(rng() % 200);
  switch (rng() % 4) {
    case 0: return std::to_string(zone) + ":*";
    case 1: return std::to_string(zone) + ":" + std::to_string(net) + "/*";
    case 2: return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node) + ".*";
    default: return std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
  }
}

void WriteRouteFile(const std::string& dir) {
  // A fixed seed writes the same file on every run.
  std::mt19937 rng(1);
  std::ofstream out(dir + "ROUTE.TDB", std::ios::binary);
  out << "; generated\r\n";
  for (int i = 0; i < kStatements; ++i) {
    auto fido = [&] { return FidoAddress(g_fido[rng() % g_fido.size()]); };
    // Cases 0–2 give 6,000 ROUTE-FIDO lines; each other kind gets 2,000. A statement's index i
    // ends in its case digit, which Emails relies on to hit these lines.
    switch (i % 10) {
      case 0:
      case 1:
      case 2: {
        uint32_t t = g_fido[rng() % g_fido.size()];
        while (t % 4 == 3) t = g_fido[rng() % g_fido.size()];  // targets are nodes
        const std::string target = FidoAddress(t);
        out << "ROUTE-FIDO " << target << " " << Pattern(rng) << " " << Pattern(rng) << " " << Pattern(rng);
        break;
      }
      case 3: out << "ROUTE-UUCP " << SystemName(g_uucp[rng() % g_uucp.size()]) << " d" << i << ".example.com"; break;
      // The mapped names run from "Name 0" to "Name 2999". Netmails draws from 0 to 5999, so about
      // half of those messages meet a mapping.
      case 4: out << "MAP-FIDO \"Name " << i % 3000 << "\" \"Mapped " << i << "\""; break;
      case 5: out << "MAP-UUCP user" << i << "@x.org \"User " << i << "\"%" << fido(); break;
      // ALLOW-FIDO is written when i % 20 == 6, i.e. for half of the case-6 lines; the rest are
      // FORBID-FIDO, and every third line gets a name.
      case 6: out << (i % 20 == 6 ? "ALLOW-FIDO " : "FORBID-FIDO ") << Pattern(rng) << (i % 3 ? "" : " SOME BODY"); break;
      case 7: out << "BOUNCE spam" << i << "@x.org \"No spam\""; break;
      case 8: out << "SAVE keep" << i << "@x.org " << dir; break;
      default: out << "FORCEPACK " << fido(); break;
    }
    out << "\r\n";
  }
}

const std::string& System() {
  // The lambda runs once, on the first call from any benchmark. It sets the AKAs, writes the users
  // and ROUTE.TDB, and fixes the routing clock so that time-dependent routing repeats between
  // runs.
  static const std::string dir = [] {
    std::string d = bench::BenchDirectory("korvroute");
    bench::MakeBenchSystem(d);
    Config().systemPath = d;
    PutAddress(Config().record.Span(), cfg::FidoAka(1), FtnStrToAddr("2:280/1"));
    Config().record.SetWord(cfg::AkaPointNet(1), 30001);
    PutAddress(Config().record.Span(), cfg::FidoAka(2), FtnStrToAddr("1:234/5"));
    WriteUsers();
    WriteRouteFile(d);
    LogSetFileName(d + "KORVANE.LOG");
    LocalTime now;
    now.year = 2026, now.month = 12, now.day = 13, now.hour = 10, now.minute = 30, now.weekday = 0;
    RoutingSetNow(now);
    return d;
  }();
  return dir;
}

void BM_BuildTables(benchmark::State& state) {
  System();
  // The user index is read once, outside the loop, so only InitRoutingTable is timed. The counters
  // show the tables of the last build.
  FreeUserIndex();
  ReadUserBaseIndexTable();
  for (auto _ : state) InitRoutingTable();
  state.counters["users"] = kUsers;
  state.counters["statements"] = kStatements;
  state.counters["fido_entries"] = double(RouteTables().fidoRoutes.size());
  state.counters["domain_entries"] = double(RouteTables().domainRoutes.size());
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

// What a program does at start: the user index, then the tables.
void BM_UserIndexAndTables(benchmark::State& state) {
  System();
  for (auto _ : state) {
    // The index is freed first, so each iteration reads it from scratch.
    FreeUserIndex();
    ReadUserBaseIndexTable();
    InitRoutingTable();
  }
}
BENCHMARK(BM_UserIndexAndTables)->Unit(benchmark::kMillisecond);

struct Netmail {
  FtnAddress from, to;
  std::string fromName, toName;
  uint16_t attributes;
};

// Transit mail to users, patterns and nowhere, mail for us (names, AreaFix, the gateway) and
// mail for our points; a few crash messages.
std::vector<Netmail> Netmails() {
  std::mt19937 rng(2);
  std::vector<Netmail> out;
  for (int i = 0; i < kNetmails; ++i) {
    Netmail m;
    m.from = FtnStrToAddr(FidoAddress(g_fido[rng() % g_fido.size()]));
    m.fromName = i % 3 ? "Some Body" : "Other Person";
    // Every 50th message, 2,000 of the 100,000, gets 0x0103 instead of 0x0101.
    m.attributes = i % 50 == 0 ? 0x0103 : 0x0101;
    // Cases 0 and 3–5 each get an eighth of the mail; 1–2 and the default (6–7) each get a
    // quarter.
    switch (i % 8) {
      case 0: m.to = FtnStrToAddr(FidoAddress(g_fido[rng() % g_fido.size()])); m.toName = "User"; break;
      case 1:
      case 2: m.to = FtnStrToAddr(Pattern(rng)); m.toName = "Somebody"; break;
      case 3: m.to = FtnStrToAddr("2:280/1"); m.toName = "Name " + std::to_string(rng() % 6000); break;
      case 4: m.to = FtnStrToAddr("2:280/1"); m.toName = i % 16 == 4 ? "UUCP" : "Areafix"; break;
      case 5: m.to = FtnStrToAddr("2:280/1." + std::to_string(rng() % 9 + 1)); m.toName = "Point"; break;
      default: m.to = FtnStrToAddr("3:" + std::to_string(rng() % 50) + "/" + std::to_string(rng() % 50)); m.toName = "Far"; break;
    }
    // Parsed addresses with node 0 are moved to node 1, e.g. from the default case when rng() % 50
    // gives 0.
    if (m.to.node == 0) m.to.node = 1;
    out.push_back(m);
  }
  return out;
}

void BM_RouteNetmails(benchmark::State& state) {
  const std::string& dir = System();
  FreeUserIndex();
  ReadUserBaseIndexTable();
  // Routing needs the user index, the list index and the tables, all built before the timed loop.
  ListIndexBuild();
  InitRoutingTable();
  const std::vector<Netmail> mails = Netmails();
  for (auto _ : state) {
    for (const Netmail& n : mails) {
      NewNetmail(true, n.from, n.to, n.fromName, n.toName, "Subject");
      // Set after NewNetmail, so these attributes replace whatever it put there.
      Msg().attributes = n.attributes;
      RouteNetmail();
    }
    // Closing the log inside the loop keeps its writing in the timed part.
    LogClose();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kNetmails);
  state.counters["log_MB"] = double(bench::ReadAll(dir + "KORVANE.LOG")) / 1e6;
  // Removed so that the log_MB counter of the e-mail benchmark counts only its own lines.
  std::filesystem::remove(dir + "KORVANE.LOG");
}
BENCHMARK(BM_RouteNetmails)->Unit(benchmark::kMillisecond)->UseRealTime();

// Mail for our users and points, for domain routes and mapped names, saved and bounced
// addresses, for hosts nobody knows (the smart host) and bang paths.
std::vector<std::string> Emails() {
  std::mt19937 rng(3);
  std::vector<std::string> out;
  for (int i = 0; i < kNetmails; ++i) {
    // u picks a UUCP or SMTP user and n a statement index. n / 10 * 10 + d lands on the statement
    // of kind d: n = 12,345 gives 12,343, the ROUTE-UUCP line for d12343.example.com, and +5, +8
    // and +7 hit the MAP-UUCP, SAVE and BOUNCE lines.
    const uint32_t u = g_uucp[rng() % g_uucp.size()], n = rng() % kStatements;
    switch (i % 8) {
      case 0: out.push_back("someone@host" + std::to_string(u) + ".example.org"); break;
      case 1: out.push_back("x@d" + std::to_string(n / 10 * 10 + 3) + ".example.com"); break;
      case 2: out.push_back("user" + std::to_string(n / 10 * 10 + 5) + "@x.org"); break;
      case 3: out.push_back("keep" + std::to_string(n / 10 * 10 + 8) + "@x.org"); break;
      case 4: out.push_back("spam" + std::to_string(n / 10 * 10 + 7) + "@x.org"); break;
      // A point address under the system domain that BM_RouteEmails sets.
      case 5: out.push_back("Some.Body@p1.f" + std::to_string(rng() % 200 + 1) + ".n280.z2.korvane.example"); break;
      // A bang path that starts at a known UUCP system name.
      case 6: out.push_back(SystemName(u) + "!other!person"); break;
      default: out.push_back("nobody@unknown" + std::to_string(i) + ".example.net"); break;
    }
  }
  return out;
}

void BM_RouteEmails(benchmark::State& state) {
  const std::string& dir = System();
  // Set before the tables are built, so that the case-5 addresses fall under the system domain.
  Config().record.SetText(cfg::SystemDomain(1), "korvane.example");
  FreeUserIndex();
  ReadUserBaseIndexTable();
  ListIndexBuild();
  InitRoutingTable();
  const std::vector<std::string> mails = Emails();
  for (auto _ : state) {
    for (const std::string& to : mails) {
      // Clearing before each mail leaves no state from the previous one.
      MsgsClear();
      CurrentMessage& m = Msg();
      m.internetKind = kEmail;
      m.internet.envelopeTo = to;
      m.internet.fromLine = "From: sender@far.example (Far Sender)";
      m.internet.subjectLine = "Subject: Hello there";
      UsenetRouteMail();
    }
    LogClose();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kNetmails);
  state.counters["log_MB"] = double(bench::ReadAll(dir + "KORVANE.LOG")) / 1e6;
  std::filesystem::remove(dir + "KORVANE.LOG");
}
BENCHMARK(BM_RouteEmails)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 << 20 is 52,428,800 bytes.
constexpr size_t kAttachment = 50 << 20;

// A 50 MB attachment as body lines of the given encoding, written to a file as well.
LineList EncodedBody(bool base64, const std::string& file) {
  static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::mt19937 rng(4);
  LineList body;
  std::ofstream out(file, std::ios::binary);
  auto add = [&](const std::string& l) {
    body.AddText(l);
    out << l << "\n";
  };
  if (base64) {
    add("Content-Type: application/octet-stream; name=\"big.bin\"");
    add("Content-Transfer-Encoding: base64");
    add("");
    // Each 76-character line carries 57 bytes, so the loop writes ceil(52,428,800 / 57) = 919,804
    // lines.
    for (size_t done = 0; done < kAttachment; done += 57) {
      std::string l;
      for (int k = 0; k < 76; ++k) l += kB64[rng() % 64];
      add(l);
    }
    add("");  // the part ends
  } else {
    add("begin 644 big.bin");
    // Each line starts with "M", the length character of 45 bytes, and holds 60 characters from
    // '!' to '`'. That makes 1,165,085 lines.
    for (size_t done = 0; done < kAttachment; done += 45) {
      std::string l = "M";
      for (int k = 0; k < 60; ++k) l += char(0x21 + rng() % 64);
      add(l);
    }
    // A zero-length line, then end, closes the uuencoded data.
    add("`");
    add("end");
  }
  return body;
}

void Decode(benchmark::State& state, bool base64) {
  const std::string dir = bench::BenchDirectory(base64 ? "korvb64" : "korvuu"), file = dir + "encoded.txt";
  std::filesystem::create_directories(dir);
  const LineList body = EncodedBody(base64, file);
  for (auto _ : state) {
    state.PauseTiming();
    // The output directory is emptied and reset, untimed, so that the decoded files of earlier
    // iterations neither pile up nor collide.
    std::filesystem::remove_all(dir + "dec");
    std::filesystem::create_directories(dir + "dec");
    SetDecodeDirectory(true, dir + "dec/");
    state.ResumeTiming();
    size_t cursor = 0;
    std::string line;
    while (cursor < body.Count()) DecodeMIME(body, cursor, line);
  }
  state.counters["read_ms"] = bench::ReadMs({file});
  state.counters["cat_ms"] = bench::CatMs({file});
  uintmax_t decoded = 0;
  // decoded_MB sums what the last iteration left in dec.
  for (const auto& e : std::filesystem::directory_iterator(dir + "dec")) decoded += e.file_size();
  state.counters["decoded_MB"] = double(decoded) / 1e6;
  DecodeReset();
  std::filesystem::remove_all(dir);
}
void BM_DecodeBase64(benchmark::State& state) { Decode(state, true); }
void BM_DecodeUuencoded(benchmark::State& state) { Decode(state, false); }
// The fastest of five runs, as the reads beside them are timed.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }
// One iteration, repeated five times; only the aggregates are reported, among them Fastest under
// the name "min".
BENCHMARK(BM_DecodeBase64)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeUuencoded)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", Fastest)->ReportAggregatesOnly(true);

}  // namespace

// A main of its own, so that the routing tables, the databases and the System() directory are torn
// down once after all benchmarks. If no benchmark called System(), it is built here only to be
// removed.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  ReleaseRoutingTables();
  DbCloseAll();
  std::filesystem::remove_all(System());
  return 0;
}
