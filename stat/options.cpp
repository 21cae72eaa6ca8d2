/*
 * Turns the argument list into Options in one pass, sorting each argument by its form. -H and -J
 * take an output file, joined or as the next argument; other arguments starting with "-", and the
 * slash forms, are options; all-digit arguments are graph numbers; the first argument left over is
 * the .sta path. The first argument that fails ends the pass with its message, and an empty list
 * asks for the usage text.
 */
#include "stat/options.h"

#include "platform/hostpath.h"

namespace korv::stat {

namespace {

constexpr const char* kUsage[] = {
    "Usage: KRVSTAT <options> <.sta path> <graph nr> [<graph nr> [...]]",
    "",
    "<.sta path>  is the path to KORVANE.STA",
    "<graph n nr> is any of the following and selects the graph to produce",
    "             Output filenames are GRAPHn.TXT",
    "             1 - Listing of total flow to/from each system",
    "             2 - Graph of flow in kilobytes to each system",
    "             3 - Graph of flow in kilobytes from each system",
    "             4 - Graph of flow in each area",
    "             5 - Listing of total messages to/from each system",
    "             6 - Graph of message sent to each system",
    "             7 - Graph of message received from each system",
    "             8 - Graph of messages per area",
    "",
    "Options: -D<n> Show results over the last n days, including today",
    "         -N    Use the UUCP areaname instead of the Fido areaname",
    "         -A    Sort graphs 4 and 8 descending by amount of msgs/flow",
    "         -H <file>  Also write all tables with bar charts as one HTML page",
    "         -J <file>  Also write all figures as JSON",
    "",
    "Example: KRVSTAT KORVANE.STA 1 7",
};

// Empty is not a number, so an empty argument falls through to the path branch in ParseOptions.
bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// "/" introduces an option only in the option forms; otherwise it is an absolute path.
bool IsSlashOption(const std::string& arg) {
  // Examples: "/n" and "/D30" are options, while "/nx", "/D" and "/usr/x" are paths.
  if (arg.size() < 2 || arg[0] != '/') return false;
  char letter = Upper(arg[1]);
  if (letter == 'N' || letter == 'A') return arg.size() == 2;
  return letter == 'D' && AllDigits(arg.substr(2));
}

OptionsResult Error(const std::string& message) { return {OptionsResult::kError, message}; }

OptionsResult TakeOption(const std::string& arg, Options& out) {
  if (arg.size() == 1) return Error("Illegal: " + arg);
  const char letter = Upper(arg[1]);
  const std::string rest = arg.substr(2);
  if (letter == 'N' || letter == 'A') {
    if (!rest.empty()) return Error(std::string(1, letter) + " option takes NO parameters");
    (letter == 'N' ? out.uucpNames : out.byAmount) = true;
    return {};
  }
  if (letter != 'D') return Error("Unknown option: " + arg);
  // Nine digits at most keep the value within an int for stoi. Leading zeros are allowed, so
  // "-D007" gives 7, and "-D000" gives 0, which is refused below.
  if (!AllDigits(rest) || rest.size() > 9) return Error("Cannot interpret number in D option: " + rest);
  int days = std::stoi(rest);
  if (days == 0) return Error("0 is invalid for D option. Minimum is 1 day (today)");
  out.days = days;
  return {};
}

bool IsOutputOption(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-' && (Upper(arg[1]) == 'H' || Upper(arg[1]) == 'J');
}

// -H and -J take the file name joined ("-Hstats.html") or as the next argument.
OptionsResult TakeOutput(const std::vector<std::string>& args, size_t& i, Options& out) {
  const char letter = Upper(args[i][1]);
  std::string file = args[i].substr(2);
  // With nothing joined, the next argument is taken as the name, whatever it looks like, and i is
  // advanced past it so the main loop skips it.
  if (file.empty() && i + 1 < args.size()) file = args[++i];
  if (file.empty()) return Error(std::string(1, letter) + " option needs a file name");
  (letter == 'H' ? out.htmlPath : out.jsonPath) = file;
  return {};
}

OptionsResult TakeGraph(const std::string& arg, Options& out) {
  // Graph numbers are taken modulo 256, as a byte.
  unsigned value = 0;
  // Reducing at each step gives the same result as reducing the whole number. "257" gives 2, then
  // 25, then 257 % 256 = 1, so graph 1; "264" gives graph 8.
  for (char c : arg) value = (value * 10 + unsigned(c - '0')) % 256;
  // Zero and 9 to 255 are refused; naming a graph twice just sets its flag again.
  if (value < 1 || value > 8) return Error("Illegal graph: " + arg);
  out.graphs[value] = true;
  return {};
}

std::string FullPath(const std::string& path) {
  // Paths that pass IsDosForm or start with "/" stay as given; any other path is prefixed with
  // CurrentDirectory().
  if (IsDosForm(path) || path[0] == '/') return path;
  return CurrentDirectory() + path;
}

}  // namespace

std::string UsageText() {
  std::string text;
  for (const char* line : kUsage) text += std::string(line) + "\n";
  return text;
}

OptionsResult ParseOptions(const std::vector<std::string>& args, Options& out) {
  if (args.empty()) return {OptionsResult::kUsage, ""};
  bool havePath = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    OptionsResult r;
    if (IsOutputOption(arg)) {
      r = TakeOutput(args, i, out);
    } else if (!arg.empty() && (arg[0] == '-' || (arg == "/") || IsSlashOption(arg))) {
      r = TakeOption(arg, out);
    } else if (AllDigits(arg)) {
      // Digits are tested before the path, so an all-digit name is read as a graph number, never
      // as the .sta path.
      r = TakeGraph(arg, out);
    } else if (havePath) {
      r = Error("ONE .sta file is enough!");
    } else {
      havePath = true;
      // An empty argument leaves the path empty, which means standard input, and it also keeps
      // FullPath from reading a first character.
      out.path = arg.empty() ? arg : FullPath(arg);
    }
    if (r.outcome != OptionsResult::kRun) return r;
  }
  return {};
}

}  // namespace korv::stat
