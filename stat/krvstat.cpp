#include "stat/krvstat.h"

#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/filelock.h"
#include "platform/hostoptions.h"
#include "platform/hostfile.h"
#include "platform/swap.h"
#include "platform/textfile.h"
#include "stat/html.h"
#include "stat/json.h"
#include "stat/options.h"
#include "stat/reports.h"
#include "stat/totals.h"

namespace korv::stat {

namespace {

constexpr char kTempFile[] = "KRVSTAT.$$$";

void Say(const std::string& line) { ConsoleWrite(line + "\n"); }

std::string Code(int err) { return std::to_string(DosErrorFromErrno(err)); }

// Whether another running krvstat holds the work file (its lock is taken).
bool WorkFileBusy() {
  int fd = OpenNoLink(kTempFile);
  if (fd < 0) return false;
  const bool busy = !LockFirstByte(fd);
  close(fd);
  return busy;
}

// The work file, locked while this run uses it. One another running krvstat holds is not
// touched (EEXIST); one left by a run that died, or a link planted in its place, is removed
// and the file made anew, never opened through.
int OpenWorkFile() {
  int fd = CreateFile(kTempFile, CreateMode::Exclusive);
  if (fd < 0 && errno == EEXIST) {
    if (WorkFileBusy()) {
      errno = EEXIST;
      return -1;
    }
    fd = CreateFile(kTempFile, CreateMode::Replace);
  }
  if (fd < 0) return -1;
  if (LockFirstByte(fd)) return fd;
  close(fd);
  errno = EEXIST;
  return -1;
}

std::string Two(int v) { return {char('0' + v / 10 % 10), char('0' + v % 10)}; }

std::string ReportDate(const LocalTime& t) {
  static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(kDays[t.weekday]) + " " + Two(t.day) + " " + kMonths[t.month - 1] + " " +
         std::to_string(t.year) + " " + Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
}

std::vector<std::string> ReadNames(int fd) {
  std::vector<std::string> names;
  lseek(fd, 0, SEEK_SET);
  TextFileReader in;
  in.Attach(fd);
  std::string line;
  while (in.ReadLine(line)) names.push_back(line);
  return names;
}

// Each report replaces its file whole (a failure leaves the old report); false when one failed.
bool WriteReports(const Options& options, const ReportContext& ctx) {
  bool ok = true;
  for (int n = 1; n <= 8; ++n) {
    if (!options.graphs[size_t(n)]) continue;
    const std::string name = "GRAPH" + std::to_string(n) + ".TXT";
    Say("Creating " + name);
    if (WriteFileWhole(name, Report(n, ctx))) continue;
    Say("Cannot write graph output file " + name + " (error " + Code(errno) + ")");
    ok = false;
  }
  return ok;
}

// The page or the JSON file asked for with -H or -J; false when it could not be written.
bool WriteOutput(const std::string& name, const std::string& text) {
  Say("Creating " + name);
  if (WriteFileWhole(name, text)) return true;
  Say("Cannot write output file " + name + " (error " + Code(errno) + ")");
  return false;
}

// Every file this run writes: the reports, the page, the JSON file, the work file beside each
// (they are written whole and renamed into place), and the temporary file.
std::vector<std::string> FilesWritten(const Options& options) {
  std::vector<std::string> outputs;
  for (int n = 1; n <= 8; ++n)
    if (options.graphs[size_t(n)]) outputs.push_back("GRAPH" + std::to_string(n) + ".TXT");
  for (const std::string& output : {options.htmlPath, options.jsonPath})
    if (!output.empty()) outputs.push_back(output);
  std::vector<std::string> files = outputs;
  for (const std::string& output : outputs) files.push_back(output + ".$$$");
  files.push_back(kTempFile);
  return files;
}

// The file this run would write over the statistics it reads (a named file or standard
// input, by identity, whatever the names); empty when there is none.
std::string WrittenOverSource(const Options& options) {
  FileIdentity source, other;
  const bool known = options.path.empty() ? IdentityOfFd(0, source) : IdentityOf(options.path, source);
  if (!known) return {};
  for (const std::string& file : FilesWritten(options))
    if (IdentityOf(file, other) && other == source) return file;
  return {};
}

bool WriteOutputs(const Options& options, const ReportContext& ctx, const DayTable& dayTable) {
  const std::vector<DayTotals> days = dayTable.ByDay(ctx.reportDate.substr(4, 11));  // "13 Dec 2026"
  bool ok = true;
  if (!options.htmlPath.empty()) ok = WriteOutput(options.htmlPath, HtmlPage(ctx, days)) && ok;
  if (!options.jsonPath.empty()) ok = WriteOutput(options.jsonPath, JsonFigures(ctx, days)) && ok;
  return ok;
}

}  // namespace

int KrvStat(const std::vector<std::string>& args) {
  if (AnswerHostOption(args, "krvstat", UsageText())) return 0;
  Say("Korvane Statistics File Processor v1.21");
  Say("");
  Options options;
  OptionsResult parsed = ParseOptions(args, options);
  if (parsed.outcome == OptionsResult::kUsage) {
    ConsoleWrite(UsageText());
    return 1;
  }
  if (parsed.outcome == OptionsResult::kError) {
    Say(parsed.message);
    return 0;
  }
  if (const std::string clash = WrittenOverSource(options); !clash.empty()) {
    Say("Will not write " + clash + " over the .sta file");
    return 2;
  }
  if (options.days > 0) Say("Generating report over the last " + std::to_string(options.days) + " days");

  TextFileReader sta;
  if (options.path.empty()) sta.Attach(0);
  else if (!sta.Open(options.path)) {
    Say("Cannot open .sta file " + options.path + " (error " + Code(errno) + ")");
    return 2;
  }
  int names = OpenWorkFile();
  if (names < 0) {
    Say(std::string("Cannot create temporary file ") + kTempFile + " (error " + Code(errno) + ")");
    return 2;
  }

  LocalTime now = LocalNow();
  TotalsReader reader(DayNumber(now.year, now.month, now.day), CalendarDay(now.year, now.month, now.day), options.days,
                      options.uucpNames, names);
  Say("Reading statistics file...");
  std::string line;
  while (sta.ReadLine(line)) reader.Line(line);
  sta.Close();

  std::vector<std::string> areaNames = ReadNames(names);
  close(names);
  // Reports whose area names went missing in the temporary file would name the wrong areas.
  if (reader.NamesError() != 0 || areaNames.size() != reader.Result().areas.size()) {
    const int err = reader.NamesError() != 0 ? reader.NamesError() : EIO;
    Say(std::string("Cannot write temporary file ") + kTempFile + " (error " + Code(err) + ")");
    RemoveFile(kTempFile);
    return 2;
  }
  const ReportContext ctx{reader.Result(), areaNames, options.byAmount, ReportDate(now)};
  bool written = WriteReports(options, ctx);
  written = WriteOutputs(options, ctx, reader.Days()) && written;
  if (!RemoveFile(kTempFile))
    Say(std::string("Error deleting temporary file ") + kTempFile + " (error" + Code(errno) + ")");
  return written ? 0 : 2;
}

}  // namespace korv::stat
