/*
 * Parses the utility's command line into a CommandLine. Options starting with - or / set flags,
 * and up to three other words fill out.words in order. The first word picks the command and is
 * emptied. The second word serves as the group filter, the import area or the number of days, as
 * the command needs. A result that is not ok carries CP437 text to print: the usage, the import
 * usage, or a one-line error.
 */
#include "util/commandline.h"

#include <optional>

#include "core/text.h"

namespace korv::util {

namespace {

constexpr const char* kUsage[] = {
    "Usage: KRVUTIL <command> [<options>] [<argument>] [<groups filter>]",
    "",
    " \xFE LINK      - Link messages in each area",
    " \xFE PURGE     - Trims areas by age and number",
    " \xFE INDEX     - Rebuild index files for message bases",
    " \xFE RENUM     - Renumber all *.MSG areas",
    " \xFE RENUMJAM  - Renumber all JAM areas",
    "",
    "You can limit the areas for these five functions by supplying a filter",
    "for the groups you want to work on, for example KRVUTIL LINK ABC",
    "",
    " \xFE DATABASE  - Removes deleted records from Korvane's own databases",
    "               Optionally add -NOSORT to save time by not sorting the areabase",
    " \xFE IMPORT    - Import messages from the *.MSG netmail directory into a Squish",
    "               or JAM netmail base. Use \"IMPORT ?\" for more information",
    " \xFE SHRINKLOG - Trash old history information out of the logfile",
    "               Usage: SHRINKLOG <days to keep>",
    " \xFE SHRINKSTA - As SHRINKLOG, but for statistics file.",
    " \xFE CHECK     - Check databases and message bases, changing nothing [groups]",
    "",
    "Use -NOSLICE to disable the time slicing support",
};

constexpr const char* kImportUsage[] = {
    " \xFE IMPORT - Imports messages from the *.MSG netmail area into a",
    "            JAM or Squish Netmail area.",
    "",
    "            IMPORT AREA_NAME [address] [-NOKILL]",
    "",
    "            Where \"AREA_NAME\" is the name of the area to import the",
    "            messages into. \"Address\" is one of your Fido system AKAs",
    "            to which the they must be addressed. If omited, messages",
    "            to any of the system AKAs are imported.",
    "",
    "            Use -NOKILL to keep the original messages in the",
    "            Netmail directory. They are deleted by default.",
    "",
};

// Showing the usage counts as not ok, so the caller prints the text instead of running a command.
template <size_t N>
ParseResult Lines(const char* const (&lines)[N]) {
  ParseResult r{false, ""};
  for (const char* line : lines) r.printed += std::string(line) + "\n";
  return r;
}

ParseResult Fail(const std::string& text) { return {false, "\xFE " + text + "\n"}; }

// A decimal number of days, 0-255; anything else is no number of days.
std::optional<uint8_t> Days(const std::string& word) {
  // "007" gives 7 and "0" gives 0. "300" passes the length test but fails the range test, and
  // "1000" fails on length.
  if (word.empty() || word.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// Catches a command typed where a group filter belongs, as in "KRVUTIL LINK INDEX". This leads to
// the usage text.
bool IsCommandWord(const std::string& w) {
  for (const char* c : {"LINK", "DATABASE", "PURGE", "RENUM", "RENUMJAM", "INDEX"})
    if (w == c) return true;
  return false;
}

ParseResult TakeArguments(const std::vector<std::string>& args, CommandLine& out) {
  for (const std::string& arg : args) {
    std::string up = UpperText(arg);
    // Options are compared after upper-casing, so -nosort works. The error quotes the argument as
    // typed.
    if (!up.empty() && (up[0] == '-' || up[0] == '/')) {
      std::string option = up.substr(1);
      if (option == "NOSLICE") out.noSlice = true;
      else if (option == "NOSORT") out.noSort = true;
      else if (option == "NOKILL") out.noKill = true;
      else return Fail("Invalid option: " + arg);
      continue;
    }
    std::string* slot = nullptr;
    // Takes the first empty slot of the three, so a fourth non-option word is rejected.
    for (std::string& w : out.words)
      if (!slot && w.empty()) slot = &w;
    if (!slot) return Fail("Invalid argument: " + arg);
    *slot = up;
  }
  return {};
}

ParseResult TakeGroups(CommandLine& out) {
  const std::string& filter = out.words[1];
  if (filter.empty()) return {};
  if (IsCommandWord(filter)) return Lines(kUsage);
  // The mask is cleared only for a non-empty filter; without one, the default 0x03FFFFFF (all 26
  // letters) stays. Letter A is bit 0, so "AC" gives mask 5. A repeated letter is harmless.
  out.groupMask = 0;
  for (char c : filter) {
    if (c < 'A' || c > 'Z') return Fail(std::string("Invalid group specifier: ") + c);
    out.groupMask |= 1u << (c - 'A');
  }
  return {};
}

}  // namespace

std::string UsageText() { return Lines(kUsage).printed; }

ParseResult ParseCommandLine(const std::vector<std::string>& args, CommandLine& out) {
  if (ParseResult r = TakeArguments(args, out); !r.ok) return r;
  std::string& first = out.words[0];
  static const std::pair<const char*, Command> kAreaCommands[] = {
      {"LINK", kLink}, {"PURGE", kPurge}, {"INDEX", kIndex}, {"RENUM", kRenum}, {"RENUMJAM", kRenumJam}, {"CHECK", kCheck}};
  for (auto [word, code] : kAreaCommands) {
    if (first != word) continue;
    out.command = code;
    // Emptying the command word lets the check at the end pass.
    first.clear();
    return TakeGroups(out);
  }
  if (first == "DATABASE") {
    out.command = kDatabase;
    first.clear();
  } else if (first == "IMPORT") {
    // The import address in words[2] is optional. A missing area name or "?" shows the import
    // usage.
    if (out.words[1].empty() || out.words[1] == "?") return Lines(kImportUsage);
    out.command = kImport;
    first.clear();
  } else if (first == "SHRINKLOG" || first == "SHRINKSTA") {
    // With no second word, Days gets an empty string and fails, so the default of 7 days is never
    // used from the command line.
    std::optional<uint8_t> days = Days(out.words[1]);
    if (!days) return Fail("Invalid number of history days to keep");
    out.daysToKeep = *days;
    out.command = first == "SHRINKLOG" ? kShrinkLog : kShrinkSta;
    first.clear();
  }
  // An unknown first word shows the usage. With no words at all, first is empty and the result is
  // ok with the command left at kMenu.
  if (!first.empty()) return Lines(kUsage);
  return {};
}

}  // namespace korv::util
