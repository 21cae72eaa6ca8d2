#include "stat/krvstat.h"

#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/filelock.h"
#include "platform/hostfile.h"
#include "platform/textfile.h"
#include "stat/options.h"
#include "stat/reports.h"
#include "stat/totals.h"

namespace korv::stat {

namespace {

constexpr char kTempFile[] = "KRVSTAT.$$$";

void Say(const std::string& line) { ConsoleWrite(line + "\n"); }

std::string Code(int err) { return std::to_string(DosErrorFromErrno(err)); }

// The work file, locked while this run uses it. One left by a run that died is taken over and
// emptied; one another running krvstat holds is not touched (EEXIST).
int OpenWorkFile() {
  int fd = CreateFile(kTempFile, CreateMode::Exclusive);
  if (fd < 0 && errno == EEXIST) fd = OpenExisting(kTempFile);
  if (fd < 0) return -1;
  if (!LockFirstByte(fd)) {
    close(fd);
    errno = EEXIST;
    return -1;
  }
  if (ftruncate(fd, 0) == 0) return fd;
  const int err = errno;
  close(fd);
  errno = err;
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

void WriteReports(const Options& options, const ReportContext& ctx) {
  for (int n = 1; n <= 8; ++n) {
    if (!options.graphs[size_t(n)]) continue;
    const std::string name = "GRAPH" + std::to_string(n) + ".TXT";
    int fd = CreateFile(name, CreateMode::Truncate);
    if (fd < 0) {
      Say("Cannot create graph output file " + name + " (error " + Code(errno) + ")");
      continue;
    }
    Say("Creating " + name);
    std::string text = Report(n, ctx);
    if (!WriteAll(fd, text.data(), text.size())) Say("Cannot write graph output file " + name + " (error " + Code(errno) + ")");
    close(fd);
  }
}

}  // namespace

int KrvStat(const std::vector<std::string>& args) {
  Say("Korvane Statistics File Processor v1.21");
  Say("");
  Options options;
  OptionsResult parsed = ParseOptions(args, options);
  if (parsed.outcome == OptionsResult::kUsage) {
    for (size_t i = 0; i < kUsageLines; ++i) Say(kUsage[i]);
    return 1;
  }
  if (parsed.outcome == OptionsResult::kError) {
    Say(parsed.message);
    return 0;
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
  TotalsReader reader(DayNumber(now.year, now.month, now.day), options.days, options.uucpNames, names);
  Say("Reading statistics file...");
  std::string line;
  while (sta.ReadLine(line)) reader.Line(line);
  sta.Close();

  std::vector<std::string> areaNames = ReadNames(names);
  close(names);
  WriteReports(options, ReportContext{reader.Result(), areaNames, options.byAmount, ReportDate(now)});
  if (!RemoveFile(kTempFile))
    Say(std::string("Error deleting temporary file ") + kTempFile + " (error" + Code(errno) + ")");
  return 0;
}

}  // namespace korv::stat
