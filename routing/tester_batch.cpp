/*
 * Runs a batch of test messages through the router for krvtest. The lines are read from a file, or
 * from standard input for "-". Every line is parsed first, and any bad line stops the run with
 * exit 1 before the configuration is opened. Then the configuration and databases are opened, and
 * the routing tables are built with their ROUTE.TDB problems printed under "== 0". Each message is
 * then simulated under "== n", where n is its line number in the batch. Log lines are redirected
 * to standard output through LogSetWindow(PrintDecision) and switched back off after each step.
 */
#include "routing/tester_batch.h"

#include <fstream>
#include <iostream>
#include <vector>

#include "core/ftnaddress.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/hostfile.h"
#include "platform/hostpath.h"
#include "routing/routefile.h"
#include "runtime/version.h"
#include "tdb/config.h"
#include "tdb/database.h"

namespace korv::tester {

namespace {

// Splits at every "|": a line with a field too many is refused like one with a field too few.
std::vector<std::string> SplitFields(std::string_view line) {
  // n bars give n+1 fields, with empty ones kept. For example, "N|a||b" gives N, a, "", b.
  std::vector<std::string> fields;
  for (;;) {
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) break;
    fields.emplace_back(line.substr(0, bar));
    line.remove_prefix(bar + 1);
  }
  fields.emplace_back(line);
  return fields;
}

struct FieldRule {
  const char* name;
  size_t max;
  bool address;
};

// The first problem of the fields against their rules; empty when there is none.
std::string CheckFields(const std::vector<std::string>& fields, const std::vector<FieldRule>& rules) {
  for (size_t i = 0; i < rules.size(); ++i) {
    // The first field is the kind letter, so rule i checks field i+1. Callers check the field
    // count first.
    const std::string& v = fields[i + 1];
    // Length is tested before address form, so an overlong address reports its length.
    if (v.size() > rules[i].max)
      return std::string(rules[i].name) + " is longer than " + std::to_string(rules[i].max) + " characters";
    if (rules[i].address && !FtnIsAddressText(v)) return FtnAddressProblem(rules[i].name, v);
  }
  return "";
}

BatchLine Bad(std::string why) {
  BatchLine b;
  b.kind = BatchLine::kBad;
  b.error = std::move(why);
  return b;
}

BatchLine ParseNetmail(std::string_view line) {
  static const std::vector<FieldRule> rules = {
      {"From User", 36, false}, {"From AKA", 48, true}, {"To User", 36, false}, {"To AKA", 48, true}, {"To: line", 50, false}};
  std::vector<std::string> f = SplitFields(line);
  // Six fields are the "N" and five values. The "N" is dropped when they are stored.
  if (f.size() != 6) return Bad("a netmail line needs 6 fields separated by \"|\", found " + std::to_string(f.size()));
  if (std::string why = CheckFields(f, rules); !why.empty()) return Bad(why);
  BatchLine b;
  b.kind = BatchLine::kNetmail;
  b.netmail = {f[1], f[2], f[3], f[4], f[5]};
  return b;
}

BatchLine ParseEmail(std::string_view line) {
  static const std::vector<FieldRule> rules = {{"rmail", 255, false}, {"To:", 255, false}, {"From:", 255, false}};
  std::vector<std::string> f = SplitFields(line);
  if (f.size() != 4) return Bad("an e-mail line needs 4 fields separated by \"|\", found " + std::to_string(f.size()));
  if (std::string why = CheckFields(f, rules); !why.empty()) return Bad(why);
  // Only the rmail address must be non-blank. To: and From: may be empty.
  if (Trim(f[1]).empty()) return Bad("the rmail address is empty");
  BatchLine b;
  b.kind = BatchLine::kEmail;
  b.email = {f[1], f[2], f[3]};
  return b;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream file;
  if (path != "-") {
    // The file is opened in binary, so a CR before each newline arrives in the line and is cut
    // below.
    file.open(path, std::ios::binary);
    if (!file) return false;
  }
  std::istream& in = path == "-" ? std::cin : file;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  // The end of input sets eof and fail but not bad, so only a real read error gives false.
  return !in.bad();
}

// Prints the log lines without their time; continuation lines indented by two blanks.
void PrintDecision(std::string_view text) {
  // Log lines start with a 9-character time, and continuation lines start with nine blanks
  // instead. Lines shorter than that are printed whole.
  const bool continuation = text.starts_with("         ");
  std::string out = text.size() >= 9 ? std::string(text.substr(9)) : std::string(text);
  std::cout << (continuation ? "  " : "") << out << '\n';
}

void Simulate(const BatchLine& b, size_t number) {
  // The simulation is handed this lambda. When it calls the lambda, the message's header is
  // printed and the window opened.
  auto print = [number] {
    std::cout << "== " << number << '\n';
    LogSetWindow(PrintDecision);
  };
  if (b.kind == BatchLine::kNetmail) SimulateNetmail(b.netmail, print);
  else SimulateEmail(b.email, print);
  // The window is reset whatever the simulation did, so later log lines go to the file only.
  LogSetWindow(nullptr);
}

}  // namespace

BatchLine ParseBatchLine(std::string_view line) {
  // Blank lines and "#" comments give a default line, which RunBatch neither reports nor
  // simulates.
  if (line.empty() || line.front() == '#') return {};
  if (line.starts_with("N|")) return ParseNetmail(line);
  if (line.starts_with("E|")) return ParseEmail(line);
  return Bad("a line begins with \"N|\" (a netmail) or \"E|\" (an e-mail)");
}

int RunBatch(const std::string& path) {
  const std::string name = path == "-" ? "standard input" : path;
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    std::cerr << "krvtest: cannot read " << name << "\n";
    return 1;
  }
  std::vector<BatchLine> parsed;
  bool bad = false;
  // Every line is checked so that all bad lines are reported in one run. Numbers count from 1, as
  // in an editor.
  for (size_t i = 0; i < lines.size(); ++i) {
    parsed.push_back(ParseBatchLine(lines[i]));
    if (parsed.back().kind != BatchLine::kBad) continue;
    std::cerr << "krvtest: " << name << " line " << i + 1 << ": " << parsed.back().error << "\n";
    bad = true;
  }
  if (bad) return 1;
  // DbCloseAll runs even when ConfigLoad was the call that failed.
  if (!ConfigLoad(ConfigUser::Reader) || !DbOpenAll(DbUser::Utility, Config().systemPath)) {
    DbCloseAll();
    std::cerr << "krvtest: Unable to open configuration files\n";
    return 1;
  }
  LogSetFileName(Config().logFileName);
  LogIndented("");
  LogTimed(std::string("Starting KrvTest v") + kVersion);
  // Which system was read, so that a copied directory that still points elsewhere shows at once.
  std::string routeFile;
  bool found = false;
  // A failed lookup and a file not found are shown alike as "(missing)".
  if (!LocateFile(RouteFileName(), routeFile, found) || !found) routeFile = RouteFileName() + " (missing)";
  std::cout << "# system directory " << WithTrailingSeparator(Config().systemPath) << ", routing file " << routeFile << "\n";
  // Problems in ROUTE.TDB are shown as line 0, so that a script checking the file sees them.
  std::cout << "== 0\n";
  // The window is set before building, so problems in ROUTE.TDB reach standard output under "==
  // 0".
  LogSetWindow(PrintDecision);
  BuildTesterTables();
  LogSetWindow(nullptr);
  LogClose();
  for (size_t i = 0; i < parsed.size(); ++i)
    if (parsed[i].kind != BatchLine::kSkip) Simulate(parsed[i], i + 1);
  std::cout.flush();
  // Standard output is flushed before the tables and databases are closed.
  ReleaseTesterTables();
  DbCloseAll();
  LogTimed("Ending program");
  LogIndented("");
  LogClose();
  return 0;
}

}  // namespace korv::tester
